/*
 * Builds and queues the BootNotification CALL and applies its answer to the session. Sending first
 * copies identity and state into a BootValues, then either queues a frame or, on a reconnect that
 * needs no new boot, feeds a self-made accepted answer to the frame parser. An answer ends the
 * wait, sets the clock and HeartbeatInterval, and its status code then leads to acceptance, a
 * retry or a dropped connection. bootHeartbeatState carries the retry and resend flags between the
 * two halves and is accessed under stateLock.
 */
#include "bootNotification.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "config/configChange.h"
#include "config/configChecks.h"
#include "config/configLoader.h"
#include "config/configStore.h"
#include "config/ocppSettings.h"
#include "firmwareStatusNotification.h"
#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "frames/ocppTime.h"
#include "json/jsonWriter.h"
#include "link/webSocketSession.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "reserveNow.h"
#include "stateFiles/firmwareStatusFile.h"
#include "station/stationIdentity.h"
#include "statusWords.h"
#include "stores/offlineQueueState.h"

namespace {

// Room for the JSON payload alone; frame buffers add FRAME_PREFIX_MAX on top for the part in front
// of it.
enum { BOOT_PAYLOAD = 1024 };

// Schema limits of BootNotification.req.
const size_t vendorModelMax = 20;
// Applies to the station serial, which is sent under two keys, and to the meter serial.
const size_t serialMax = 25;
const size_t firmwareMax = 50;
const size_t modemIdMax = 20;

// The payload and the choice to answer internally both work from this copy, so later changes to
// the shared records cannot alter a boot that is already being built.
struct BootValues {
    std::string model, vendor, serial, firmware, meterSerial, imsi, iccid;
    bool meterSerialKnown = false;
    int bootedOnce = 0;
};

std::string orDefault(const std::string &text, const char *fallback)
{
    return text.empty() ? fallback : text;
}

// Every value is copied out before the document opens: store and state
// locks are never taken inside the writer lock.
BootValues collectBootValues()
{
    BootValues values;
    std::string projectVersion;
    {
        // This lock is released before stateLock is taken, so the two are never held together
        // here.
        std::lock_guard<std::mutex> hold(stationIdentity.lock);
        values.model = stationIdentity.modelInfo;
        values.vendor = stationIdentity.vendorInfo;
        projectVersion = stationIdentity.projectVersion;
    }
    std::lock_guard<std::mutex> hold(stateLock);
    // The parts are joined with a dash: "2.1" and "B3" give "2.1-B3". The text is shortened twice,
    // to 63 characters here and to firmwareMax in the payload, so 70 characters become 63 and then
    // 50.
    std::string firmware = projectVersion + "-" + bootHeartbeatState.boardVersionText;
    values.firmware = firmware.substr(0, 63);
    values.serial = stationBusIdentity.serialNumber;
    values.meterSerialKnown = stationBusIdentity.midSerialReceived != 0;
    values.meterSerial = stationBusIdentity.midSerialNumber;
    values.imsi = stationBusIdentity.imsi;
    values.iccid = stationBusIdentity.iccid;
    values.bootedOnce = bootHeartbeatState.bootedOnce;
    // Collecting also marks the request as under way, in the same lock scope as the reads and
    // before any frame is queued. bootResendCount is left as it is; parseBootNotificationResponse
    // resets it.
    bootHeartbeatState.bootRetryPending = 0;
    bootHeartbeatState.bootResendTimer = 0;
    bootHeartbeatState.bootAwaitingAnswer = 1;
    return values;
}

// The payload buffer must hold BOOT_PAYLOAD bytes, since its size is not passed in. The result of
// jwClose goes back to the caller, which hands it to finishOutgoingFrame.
int writeBootPayload(char *payload, const BootValues &values)
{
    // Computed once because chargePointSerialNumber and chargeBoxSerialNumber must carry the same
    // text, the fallback included.
    std::string serial = cutToOcppLength(orDefault(values.serial, "1234567890123456"), serialMax);
    jwBeginDocument(payload, BOOT_PAYLOAD, JW_OBJECT, 1);
    jwAddString("chargePointModel", cutToOcppLength(orDefault(values.model, "NQX36"), vendorModelMax).c_str());
    jwAddString("chargePointVendor", cutToOcppLength(orDefault(values.vendor, "HOLMAK"), vendorModelMax).c_str());
    jwAddString("chargePointSerialNumber", serial.c_str());
    jwAddString("firmwareVersion", cutToOcppLength(values.firmware, firmwareMax).c_str());
    if (values.meterSerialKnown) {
        jwAddString("meterSerialNumber", cutToOcppLength(values.meterSerial, serialMax).c_str());
        jwAddString("meterType", "MID");
    } else {
        jwAddString("meterType", "internal");
    }
    // An empty modem id is left out of the payload instead of being sent as an empty string.
    if (!values.imsi.empty())
        jwAddString("imsi", cutToOcppLength(values.imsi, modemIdMax).c_str());
    if (!values.iccid.empty())
        jwAddString("iccid", cutToOcppLength(values.iccid, modemIdMax).c_str());
    jwAddString("chargeBoxSerialNumber", serial.c_str());
    return jwClose();
}

// The answer's interval becomes HeartbeatInterval by the rules of a change,
// so its limit holds too.
void storeHeartbeatInterval(const char *interval)
{
    // Held over both steps, so no other holder of this lock can come between clearing
    // changeAnswerWanted and applying the interval. The mutex is recursive, so this thread may
    // lock it again further down.
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    configValues.changeAnswerWanted = 0;
    // A refused interval is only logged; the caller still goes on to handle the boot status.
    if (applicationChangeBUFFER("HeartbeatInterval", interval, nullptr) != CHANGE_ACCEPTED)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "BootNotification interval \"%s\" refused, kept %d\n", interval,
                    configWorkingCopy(ConfigKey::HeartbeatInterval));
}

// A firmware installed before this boot is reported once, then forgotten.
void reportInstalledFirmware()
{
    readFirmwareUpdateStatus();
    char status[TEXT_SMALL];
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(status, stationBusIdentity.firmwareUpdateStatus);
    }
    // Only the two final outcomes pass. "Idle" returns here, which is why writing it below keeps
    // the next boot from reporting the same installation again.
    if (strcmp(status, "Installed") != 0 && strcmp(status, "InstallationFailed") != 0)
        return;
    firmwareStatusNotificationRequest(status);
    // Written after the request is made, so a stop between the two steps leads to a repeated
    // report, not a lost one.
    writeFirmwareUpdateStatus("Idle");
}

// stateLock is not recursive, so it is taken in separate short scopes and released around the
// calls that report firmware, set the connection status and reapply the reservation.
void acceptBoot()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.bootAccepted = 1;
        bootHeartbeatState.bootRetryPending = 0;
    }
    reportInstalledFirmware();
    {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.startTransactionSent = 1;
    }
    offlineQueueState.offline_flag = 0;
    setConnectionStatus(1);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "set ocpp server connection status to 1 \n");

    int afterConnectionLoss = configWorkingCopy(ConfigKey::BootNotificationAfterConnectionLoss);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // Connector reports are renewed on a first boot, or on a later one when
        // afterConnectionLoss is set. With bootedOnce 1 and afterConnectionLoss 0 they stay as
        // they are, and so they do after a trigger. The test needs the old bootedOnce, so that
        // flag is set only further down.
        if (!pendingCommandState.triggerInProgress) {
            if (bootHeartbeatState.bootedOnce && !afterConnectionLoss) {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "BootNotificationAfterConnectionLoss is enabled\n");
            } else {
                // The status notifier reports the connector again.
                connectorState.previousPilotState = -1;
                connectorState.availabilityReported = 0;
                connectorState.faultReported = 0;
                bootHeartbeatState.heartbeatDue = 1;
            }
        }
    }
    // Runs without stateLock and before bootedOnce and triggerInProgress are updated.
    reapplyStoredReservation();
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // These apply on every path, so a heartbeat also becomes due after a triggered boot or a
        // quiet reconnect.
        bootHeartbeatState.bootedOnce = 1;
        pendingCommandState.triggerInProgress = 0;
        transactionState.availableReported = 1;
        bootHeartbeatState.heartbeatDue = 1;
    }
    setConnectionStatus(1);
    powerOfferedText();
}

void sendBootNotification(bool triggered)
{
    BootValues values = collectBootValues();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "boot enter :%s\n\n", values.firmware.c_str());
    int afterConnectionLoss = configWorkingCopy(ConfigKey::BootNotificationAfterConnectionLoss);

    char uniqueId[REQUEST_ID_TEXT];
    char frame[BOOT_PAYLOAD + FRAME_PREFIX_MAX];
    // Done before the choice below because the internal answer needs the unique id of this CALL.
    prepareCPInitiatedMessageFirstPart("BootNotification", frame, sizeof frame, SLOT_BOOT_NOTIFICATION, uniqueId);
    // With bootedOnce 1 and the setting 0, an ordinary request is answered internally while a
    // triggered one is still queued. With bootedOnce 0 both are queued.
    if (!triggered && !afterConnectionLoss && values.bootedOnce) {
        responseBootInternally(uniqueId);
        return;
    }
    char payload[BOOT_PAYLOAD];
    int result = writeBootPayload(payload, values);
    // The name is spelled out because __func__ would give sendBootNotification here.
    finishOutgoingFrame("bootNotificationRequest", frame, sizeof frame, payload, result, ownConnectorId());
}

}  // namespace

void bootNotificationRequest()
{
    sendBootNotification(false);
}

void triggeredBootNotificationRequest()
{
    sendBootNotification(true);
}

void responseBootInternally(const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Initialy sended Boot Response\n");
    int interval = configWorkingCopy(ConfigKey::HeartbeatInterval);
    char frame[BOOT_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[BOOT_PAYLOAD];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame, sizeof frame);
    // No currentTime: the station's own clock needs no setting from itself.
    jwBeginDocument(payload, BOOT_PAYLOAD, JW_OBJECT, 0);
    jwAddString("status", "Accepted");
    jwAddInt("interval", interval);
    // If the payload could not be written, nothing is parsed and the boot stays marked as awaiting
    // its answer.
    if (jwClose() != JWRITE_OK)
        return;
    // Appends the payload and the closing bracket behind the prefix. After a 30-character prefix,
    // writing starts at offset 30 with 30 bytes fewer to use.
    snprintf(frame + strlen(frame), sizeof frame - strlen(frame), "%s]", payload);
    printf("DBG:%s()@%d: BUFFER: \n\n%s\n", __func__, __LINE__, frame);
    // Parsed on the calling thread, so the caller must not hold stateLock: handling the answer
    // takes it again.
    parseOcppJFrame(frame);
}

void parseBootNotificationResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "BootNotification Message Received :\n");
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // A retry is assumed until the status is known. acceptBoot clears the flag; an unknown
        // status leaves it set.
        bootHeartbeatState.bootRetryPending = 1;
        bootHeartbeatState.bootAwaitingAnswer = 0;
        bootHeartbeatState.bootResendTimer = 0;
        bootHeartbeatState.bootResendCount = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[16], currentTime[32], interval[10];
    answerMember(members, "status", status, sizeof status);
    if (answerMember(members, "currentTime", currentTime, sizeof currentTime)) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- CurrentTime: %s\n", currentTime);
        setSystemTimeFromText(currentTime);
    }
    answerMember(members, "interval", interval, sizeof interval);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Interval: %d\n", atoi(interval));

    StatusWordCode code = bootStatusFromText(status);
    // Only a central system that takes the station makes the override URL the setting.
    commitConnectionUrlOverride(code == STATUS_ACCEPTED || code == STATUS_PENDING);
    // Stored before the status is handled and whatever that status is, since a rejected boot is
    // repeated after HeartbeatInterval.
    storeHeartbeatInterval(interval);
    handleBootStatus(code);
}

void handleBootStatus(int code)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "BootStatus: %d\n", code);
    switch (code) {
    case STATUS_ACCEPTED:
        acceptBoot();
        break;
    case STATUS_REJECTED: {
        // The supervisor sends BootNotification again after HeartbeatInterval.
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.bootRetryPending = 1;
        break;
    }
    // Like a rejection this asks for a retry, but it also resets the remembered pilot state so
    // that the connector is reported again. bootAccepted is not touched.
    case STATUS_PENDING: {
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.previousPilotState = -1;
        bootHeartbeatState.bootRetryPending = 1;
        break;
    }
    // Any other code marks the connection as down; the retry flag set by the parser stays set.
    default:
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Invalid result from bootnotification.\nRestarting the connection.\n");
        setConnectionStatus(0);
        break;
    }
}
