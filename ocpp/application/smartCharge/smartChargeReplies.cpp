#include "smartCharge/smartChargeLink.h"

#include "bus/busFields.h"
#include "bus/busOutbound.h"
#include "frames/oneMemberAnswers.h"
#include "config/configStore.h"
#include "stateFiles/currentLimitFile.h"
#include "frames/framePrefix.h"
#include "json/jsonTokenizer.h"
#include "logging.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "diagnosticsStatusNotification.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { REQUEST_ID_MAX = 63 };

// Takes and forgets the id of the request a reply answers; false when none waits.
template <size_t N>
bool takePendingRequest(char (&slot)[N], char (&uniqueId)[N], const char *reply)
{
    std::lock_guard<std::mutex> hold(stateLock);
    copyText(uniqueId, slot);
    slot[0] = '\0';
    if (uniqueId[0])
        return true;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s from the smart-charging service answers no request, dropped\n",
                reply);
    return false;
}

void onCurrentLimit(const BusFields &fields)
{
    char text[TEXT_SMALL] = {};
    int32_t limit;
    if (!busFieldText(fields, "value", text) || !busFieldInt(fields, "value", &limit))
        return;
    if (limit < 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "currentLimit %d ignored\n", limit);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(connectorState.currentLimitText, text);
        connectorState.smartChargingLimit = limit;
        connectorState.charging_profile_current_limit = limit;
    }
    applySmartCurrentLimit(limit);
}

void onPowerLimit(const BusFields &fields)
{
    std::lock_guard<std::mutex> hold(stateLock);
    smartChargeState.powerLimitText[0] = '\0';
    busFieldText(fields, "value", smartChargeState.powerLimitText);
}

void onPing(const BusFields &)
{
    smartChargeSendMessage(SMART_PONG);
}

// The service's schedule becomes the CALLRESULT of the waiting GetCompositeSchedule.
void onCompositeSchedule(const BusFields &fields)
{
    int index = jsonFindLastValue(fields.text, fields.tokens, fields.count, "data");
    if (index < 0)
        return;
    const JsonToken &data = fields.tokens[index];
    if (data.type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CompositeSchedule without a schedule object, dropped\n");
        return;
    }
    char uniqueId[64];
    if (!takePendingRequest(smartChargeState.compositeScheduleRequestId, uniqueId, "CompositeSchedule"))
        return;
    std::string schedule(fields.text + data.start, static_cast<size_t>(data.end - data.start));
    std::vector<char> frame(FRAME_PREFIX_MAX + schedule.size() + 2);
    prepareServerInitiatedMessageFirstPart(uniqueId, frame.data(), frame.size());
    std::string whole = std::string(frame.data()) + schedule + "]";
    if (whole.size() > OUTGOING_FRAME_MAX) {
        // Too long to send: the central system still gets its answer.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "composite schedule of %zu bytes does not fit a frame, Rejected\n",
                    whole.size());
        whole = std::string(frame.data()) + "{\"status\":\"Rejected\"}]";
    }
    enqueueOutgoingMessage(whole.c_str(), static_cast<uint8_t>(ownConnectorId()));
}

void onSendLocalList(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    char uniqueId[REQUEST_ID_MAX + 2] = {};
    int32_t empty;
    busFieldText(fields, "data", status);
    bool haveEmpty = busFieldInt(fields, "empty", &empty);
    busFieldText(fields, "uniqueId", uniqueId);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.localListStatus, status);
        if (haveEmpty)
            smartChargeState.localListEmpty = empty;
    }
    if (!uniqueId[0] || strlen(uniqueId) > REQUEST_ID_MAX) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "sendLocalList without a usable uniqueId, not answered\n");
        return;
    }
    sendLocalListResponse(uniqueId, status);
}

void onDiagnosticsFileReady(const BusFields &fields)
{
    char fileName[sizeof smartChargeState.diagnosticsFileName] = {};
    if (!busFieldText(fields, "filename", fileName))
        return;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.diagnosticsFileName, fileName);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "diag_file_name: %s ...................\n", fileName);
    char uniqueId[64];
    if (takePendingRequest(smartChargeState.diagnosticsRequestId, uniqueId, "diagnosticsFileReady"))
        getDiagnosticsResponse(uniqueId, fileName);
    diagnosticsStatusNotificationRequest("Uploading");
}

void onDiagnosticsStatus(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    if (!busFieldText(fields, "status", status))
        return;
    bool known = false;
    for (const char *word : {"Idle", "Uploaded", "UploadFailed", "Uploading"})
        known = known || strcmp(status, word) == 0;
    if (!known) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "diagnostics status \"%s\" not reported\n", status);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.diagnosticsStatus, status);
    }
    diagnosticsStatusNotificationRequest(status);
}

void onClearChargingProfile(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    if (!busFieldText(fields, "data", status))
        return;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.clearChargingProfileStatus, status);
    }
    char uniqueId[64];
    if (takePendingRequest(smartChargeState.clearChargingProfileRequestId, uniqueId, "clearChargingProfile"))
        clearChargingProfileResponse(uniqueId, status);
}

void onDisplayLanguage(const BusFields &fields)
{
    char language[TEXT_SMALL] = {};
    if (busFieldText(fields, "data", language))
        setConfigText(ConfigKey::DisplayLanguage, language);
}

struct SmartReply {
    const char *type;
    void (*handle)(const BusFields &fields);
};

// In the order the type is looked for.
const SmartReply smartReplies[] = {
    {"currentLimit", onCurrentLimit},
    {"powerLimit", onPowerLimit},
    {"Ping", onPing},
    {"CompositeSchedule", onCompositeSchedule},
    {"sendLocalList", onSendLocalList},
    {"diagnosticsFileReady", onDiagnosticsFileReady},
    {"diagnosticsStatus", onDiagnosticsStatus},
    {"clearChargingProfile", onClearChargingProfile},
    {"displayLanguage", onDisplayLanguage},
};

}  // namespace

void parseSmartMessage(const char *text)
{
    std::vector<JsonToken> tokens(SMART_REPLY_TOKENS);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    BusFields fields{text, tokens.data(), 0};
    fields.count = jsonTokenize(&tokenizer, text, strlen(text), tokens.data(), SMART_REPLY_TOKENS);
    if (fields.count < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to parse JSON parseSmartMessage: %d\n", fields.count);
        return;
    }
    if (fields.count == 0 || tokens[0].type != JSON_OBJECT) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Object expected parse SmartMessage\n");
        return;
    }
    char type[64] = {};
    if (!busFieldText(fields, "type", type))
        return;
    for (const SmartReply &reply : smartReplies)
        if (strcmp(type, reply.type) == 0) {
            reply.handle(fields);
            return;
        }
}

void applySmartCurrentLimit(int limit)
{
    writeCurrentLimit(limit);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "maximum current %i\n", limit);
    int payload = 1;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        const char *applied = connectorState.currentLimitText;
        if (limit > 5) {
            payload = limit;
            if (limit > connectorState.maximumCurrent) {
                payload = connectorState.maximumCurrent;
                applied = connectorState.maximumCurrentText;
            }
        }
        char firstThree[4];
        copyText(firstThree, applied);
        copyText(connectorState.appliedLimitText, firstThree);
    }
    uart_message(BUS_SET_CURRENT, payload);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "set to charging limit to %i\n", limit);
}
