/*
 * Builds and queues the BootNotification CALL. It copies identity and state into a BootValues,
 * obtains a frame prefix with a fresh unique id, and then either writes the payload and queues the
 * frame or lets responseBootInternally feed an accepted answer to the frame parser. Collecting the
 * values also starts the wait for an answer in bootHeartbeatState, so it is more than a read.
 */
#include "bootNotificationRequest.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "station/stationIdentity.h"

namespace {

enum { BOOT_PAYLOAD = 1024 };

// Schema limits of BootNotification.req.
const size_t vendorModelMax = 20;
// Shared by the station serial and the meter serial.
const size_t serialMax = 25;
const size_t firmwareMax = 50;
const size_t modemIdMax = 20;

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
        // Released before stateLock is taken, so the two locks are never nested here.
        std::lock_guard<std::mutex> hold(stationIdentity.lock);
        values.model = stationIdentity.modelInfo;
        values.vendor = stationIdentity.vendorInfo;
        projectVersion = stationIdentity.projectVersion;
    }
    std::lock_guard<std::mutex> hold(stateLock);
    std::string firmware = projectVersion + "-" + bootHeartbeatState.boardVersionText;
    // First of two cuts: the joined "project-board" text is held to 63 characters here and to 50
    // in the payload.
    values.firmware = firmware.substr(0, 63);
    values.serial = stationBusIdentity.serialNumber;
    values.meterSerialKnown = stationBusIdentity.midSerialReceived != 0;
    values.meterSerial = stationBusIdentity.midSerialNumber;
    values.imsi = stationBusIdentity.imsi;
    values.iccid = stationBusIdentity.iccid;
    values.bootedOnce = bootHeartbeatState.bootedOnce;
    // Starts the wait for an answer under the same lock as the reads above: no retry is pending
    // and the resend timer begins at zero.
    bootHeartbeatState.bootRetryPending = 0;
    bootHeartbeatState.bootResendTimer = 0;
    bootHeartbeatState.bootAwaitingAnswer = 1;
    return values;
}

// Expects a buffer of BOOT_PAYLOAD bytes and returns the result of jwClose, which the caller
// passes on to finishOutgoingFrame.
int writeBootPayload(char *payload, const BootValues &values)
{
    std::string serial = cutToOcppLength(orDefault(values.serial, "1234567890123456"), serialMax);
    jwBeginDocument(payload, BOOT_PAYLOAD, JW_OBJECT, 1);
    jwAddString("chargePointModel", cutToOcppLength(orDefault(values.model, "NQX36"), vendorModelMax).c_str());
    jwAddString("chargePointVendor", cutToOcppLength(orDefault(values.vendor, "HOLMAK"), vendorModelMax).c_str());
    jwAddString("chargePointSerialNumber", serial.c_str());
    jwAddString("firmwareVersion", cutToOcppLength(values.firmware, firmwareMax).c_str());
    // The meter serial is sent only once it has been received; until then the meter is declared as
    // internal.
    if (values.meterSerialKnown) {
        jwAddString("meterSerialNumber", cutToOcppLength(values.meterSerial, serialMax).c_str());
        jwAddString("meterType", "MID");
    } else {
        jwAddString("meterType", "internal");
    }
    if (!values.imsi.empty())
        jwAddString("imsi", cutToOcppLength(values.imsi, modemIdMax).c_str());
    if (!values.iccid.empty())
        jwAddString("iccid", cutToOcppLength(values.iccid, modemIdMax).c_str());
    jwAddString("chargeBoxSerialNumber", serial.c_str());
    return jwClose();
}

}  // namespace

void bootNotificationRequest()
{
    BootValues values = collectBootValues();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "boot enter :%s\n\n", values.firmware.c_str());
    int afterConnectionLoss = configWorkingCopy(ConfigKey::BootNotificationAfterConnectionLoss);

    char uniqueId[REQUEST_ID_TEXT];
    char frame[BOOT_PAYLOAD + FRAME_PREFIX_MAX];
    prepareCPInitiatedMessageFirstPart("BootNotification", frame, sizeof frame, SLOT_BOOT_NOTIFICATION, uniqueId);
    // The internal answer needs both conditions: with bootedOnce 0, the first boot, the request is
    // queued even when the setting is 0.
    if (!afterConnectionLoss && values.bootedOnce) {
        responseBootInternally(uniqueId);
        return;
    }
    char payload[BOOT_PAYLOAD];
    int result = writeBootPayload(payload, values);
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, ownConnectorId());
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
    // A payload that could not be written ends the attempt before anything reaches the parser.
    if (jwClose() != JWRITE_OK)
        return;
    // Writes at the end of the prefix and limits the length to what is left of the frame buffer.
    snprintf(frame + strlen(frame), sizeof frame - strlen(frame), "%s]", payload);
    printf("DBG:%s()@%d: BUFFER: \n\n%s\n", __func__, __LINE__, frame);
    // Runs on the calling thread, so stateLock must be free here because the answer's handling
    // locks it.
    parseOcppJFrame(frame);
}
