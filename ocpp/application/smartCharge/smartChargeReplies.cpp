/*
 * Takes the JSON messages of the smart-charging service and turns them into station state, bus
 * commands and answers to the central system. parseSmartMessage tokenizes the text once and passes
 * it to the handler whose name matches "type". Composite schedule, clear profile and diagnostics
 * replies carry no request id here, so takePendingRequest pairs each with the oldest one waiting.
 * Handlers store what they read under stateLock and release it before they answer or send.
 */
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

// Takes the id of the oldest request waiting for this reply; false when none waits.
bool takePendingRequest(std::deque<std::string> &pending, std::string &uniqueId, const char *reply)
{
    // Reading and removing the front id under one hold keeps two replies from answering the same
    // request.
    std::lock_guard<std::mutex> hold(stateLock);
    if (!pending.empty()) {
        uniqueId = pending.front();
        pending.pop_front();
        return true;
    }
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s from the smart-charging service answers no request, dropped\n",
                reply);
    return false;
}

// The service's status when the central system's schema knows it, else fallback.
template <size_t N>
const char *knownStatus(const char *status, const char *const (&known)[N], const char *fallback, const char *reply)
{
    for (const char *name : known)
        if (strcmp(status, name) == 0)
            return status;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s status \"%.31s\" unknown, answered %s\n", reply, status, fallback);
    return fallback;
}

void onCurrentLimit(const BusFields &fields)
{
    char text[TEXT_SMALL] = {};
    int32_t limit;
    // The same member is read twice, as the text kept for currentLimitText and as the number to
    // apply. Both must succeed before anything changes, so text and number stay in step.
    if (!busFieldText(fields, "value", text) || !busFieldInt(fields, "value", &limit))
        return;
    // 0 is a valid limit and goes on; only negative values stop here, as -1 is the initial value
    // of both limit fields.
    if (limit < 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "currentLimit %d ignored\n", limit);
        return;
    }
    {
        // The hold must end before applySmartCurrentLimit, which takes stateLock again; std::mutex
        // is not recursive. The text has to be stored by then because that function copies it.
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
    // Cleared first so that an earlier limit does not stay behind when the message has no value.
    smartChargeState.powerLimitText[0] = '\0';
    busFieldText(fields, "value", smartChargeState.powerLimitText);
}

void onPing(const BusFields &)
{
    smartChargeSendMessage(SMART_PONG);
}

// The "status" of a schedule object, "" when it has none.
std::string scheduleStatus(const std::string &schedule)
{
    std::vector<JsonToken> tokens(SMART_REPLY_TOKENS);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, schedule.c_str(), schedule.size(), tokens.data(), SMART_REPLY_TOKENS);
    // An empty schedule yields no tokens, and a status that is missing or not a string also ends
    // as "", which onCompositeSchedule turns into Rejected.
    int index = count > 0 ? jsonFindLastValue(schedule.c_str(), tokens.data(), count, "status") : -1;
    if (index < 0 || tokens[index].type != JSON_STRING)
        return std::string();
    return schedule.substr(tokens[index].start, tokens[index].end - tokens[index].start);
}

// The service's schedule becomes the CALLRESULT of the oldest waiting
// GetCompositeSchedule; one the central system could not take is answered Rejected.
void onCompositeSchedule(const BusFields &fields)
{
    std::string uniqueId;
    // The id is taken before the schedule is looked at, so a broken reply still uses up its
    // request and the next reply meets the right one.
    if (!takePendingRequest(smartChargeState.compositeScheduleRequests, uniqueId, "CompositeSchedule"))
        return;
    int index = jsonFindLastValue(fields.text, fields.tokens, fields.count, "data");
    std::string schedule;
    // Data that is missing or not an object leaves the schedule empty, which leads to the Rejected
    // answer below.
    if (index >= 0 && fields.tokens[index].type == JSON_OBJECT) {
        const JsonToken &data = fields.tokens[index];
        // Copied as it stands, braces included, since the token's end lies one past the closing
        // brace.
        schedule.assign(fields.text + data.start, static_cast<size_t>(data.end - data.start));
    }
    std::string status = scheduleStatus(schedule);
    if (status != "Accepted" && status != "Rejected") {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CompositeSchedule without an Accepted or Rejected schedule, Rejected\n");
        schedule = "{\"status\":\"Rejected\"}";
    }
    std::vector<char> frame(FRAME_PREFIX_MAX + schedule.size() + 2);
    prepareServerInitiatedMessageFirstPart(uniqueId.c_str(), frame.data(), frame.size());
    // The first part opens the answer's array with the request id; the schedule becomes its
    // payload and "]" closes it.
    std::string whole = std::string(frame.data()) + schedule + "]";
    if (whole.size() > OUTGOING_FRAME_MAX) {
        // Too long to send: the central system still gets its answer.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "composite schedule of %zu bytes does not fit a frame, Rejected\n",
                    whole.size());
        // Uses the same first part again, so the short answer still carries the id of the waiting
        // request.
        whole = std::string(frame.data()) + "{\"status\":\"Rejected\"}]";
    }
    enqueueOutgoingMessage(whole.c_str(), static_cast<uint8_t>(ownConnectorId()));
}

void onSendLocalList(const BusFields &fields)
{
    static const char *const statuses[] = {"Accepted", "Failed", "NotSupported", "VersionMismatch"};
    char status[TEXT_SMALL] = {};
    // Has room for one character more than REQUEST_ID_MAX: an id of 64 characters is then seen as
    // too long instead of passing for one of 63 after a cut.
    char uniqueId[REQUEST_ID_MAX + 2] = {};
    int32_t empty;
    busFieldText(fields, "data", status);
    // A message without "empty" leaves the stored flag as it was, while the status is overwritten
    // even when it is missing.
    bool haveEmpty = busFieldInt(fields, "empty", &empty);
    busFieldText(fields, "uniqueId", uniqueId);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.localListStatus, status);
        if (haveEmpty)
            smartChargeState.localListEmpty = empty;
    }
    // The id comes in the message itself and no queue is used, so without a usable one there is
    // nothing to address the answer to.
    if (!uniqueId[0] || strlen(uniqueId) > REQUEST_ID_MAX) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "sendLocalList without a usable uniqueId, not answered\n");
        return;
    }
    // The state above keeps the service's own word; only the answer is limited to the listed
    // statuses. A missing status is "" and is answered Failed.
    sendLocalListResponse(uniqueId, knownStatus(status, statuses, "Failed", "sendLocalList"));
}

void onDiagnosticsFileReady(const BusFields &fields)
{
    // Sized from the field it is copied to, so copyText cuts nothing even if that field's size is
    // changed.
    char fileName[sizeof smartChargeState.diagnosticsFileName] = {};
    if (!busFieldText(fields, "filename", fileName))
        return;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.diagnosticsFileName, fileName);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "diag_file_name: %s ...................\n", fileName);
    std::string uniqueId;
    // Only a waiting GetDiagnostics request gets the file name as its answer. The Uploading
    // notification follows in either case, after the answer.
    if (takePendingRequest(smartChargeState.diagnosticsRequests, uniqueId, "diagnosticsFileReady"))
        getDiagnosticsResponse(uniqueId.c_str(), fileName);
    diagnosticsStatusNotificationRequest("Uploading");
}

void onDiagnosticsStatus(const BusFields &fields)
{
    char status[TEXT_SMALL] = {};
    if (!busFieldText(fields, "status", status))
        return;
    bool known = false;
    // Compared whole and case-sensitively. Any other word is neither stored nor reported.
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
    static const char *const statuses[] = {"Accepted", "Unknown"};
    char status[TEXT_SMALL] = {};
    // A message without a status is dropped before a request is taken, so the waiting id stays for
    // the next reply.
    if (!busFieldText(fields, "data", status))
        return;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.clearChargingProfileStatus, status);
    }
    std::string uniqueId;
    if (takePendingRequest(smartChargeState.clearChargingProfileRequests, uniqueId, "clearChargingProfile"))
        clearChargingProfileResponse(uniqueId.c_str(), knownStatus(status, statuses, "Unknown", "clearChargingProfile"));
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
    // Points into the caller's text and the local tokens, so a handler may use it during its call
    // but must copy whatever it keeps.
    BusFields fields{text, tokens.data(), 0};
    // A message that needs more than SMART_REPLY_TOKENS tokens fails here with a negative count
    // and is dropped whole.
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
    // A type that matches no row is ignored without a log line.
    for (const SmartReply &reply : smartReplies)
        if (strcmp(type, reply.type) == 0) {
            reply.handle(fields);
            return;
        }
}

void applySmartCurrentLimit(int limit)
{
    // The file gets the limit as asked for, before the cap to maximumCurrent below.
    writeCurrentLimit(limit);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "maximum current %i\n", limit);
    // Stays 1 for limits of 5 A and less. With a maximumCurrent of 32, a limit of 3 sends 1, 16
    // sends 16 and 40 sends 32.
    int payload = 1;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // The caller must have updated currentLimitText to match limit; it is replaced only when
        // the cable or station maximum is the lower one.
        const char *applied = connectorState.currentLimitText;
        if (limit > 5) {
            payload = limit;
            if (limit > connectorState.maximumCurrent) {
                payload = connectorState.maximumCurrent;
                applied = connectorState.maximumCurrentText;
            }
        }
        // Four bytes hold three characters and the terminator, so a text such as "16.5" is kept as
        // "16.".
        char firstThree[4];
        copyText(firstThree, applied);
        copyText(connectorState.appliedLimitText, firstThree);
    }
    // Sent after the hold has ended, as stateLock must not be held while sending; payload is a
    // local copy for that reason.
    uart_message(BUS_SET_CURRENT, payload);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "set to charging limit to %i\n", limit);
}
