/*
 * Builds the requests the station sends of its own accord and queues them. A builder writes the
 * frame head with its action and request-id slot, fills a separate payload buffer through the JSON
 * writer and passes both, with the result of jwClose, to finishOutgoingFrame. The writer calls
 * name no document, so members added between jwBeginDocument and jwClose go to the one begun last.
 * Apart from the slave profile, the frames go out under the station's own connector id.
 */
#include "stationEventRequests.h"

#include <cstdio>
#include <string>
#include <vector>

#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "records/records.h"

namespace {

// Payload sizes; a frame buffer adds FRAME_PREFIX_MAX so that a full payload still fits behind its
// head.
enum { NOTIFICATION_PAYLOAD = 1024, SIGN_CERTIFICATE_PAYLOAD = 10000, SLAVE_PROFILE_PAYLOAD = 128 };
const size_t securityTypeMax = 50;
const size_t techInfoMax = 255;

// builder is the public function's __func__, handed through because __func__ taken here would name
// this helper instead.
int sendStatusOnlyRequest(const char *builder, const char *action, RequestIdSlot slot, const char *status)
{
    char frame[NOTIFICATION_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[NOTIFICATION_PAYLOAD];
    prepareCPInitiatedMessageFirstPart(action, frame, sizeof frame, slot);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddString("status", status);
    int result = jwClose();
    return finishOutgoingFrame(builder, frame, sizeof frame, payload, result, ownConnectorId());
}

}  // namespace

void diagnosticsStatusNotificationRequest(const char *status)
{
    sendStatusOnlyRequest(__func__, "DiagnosticsStatusNotification", SLOT_DIAGNOSTICS_STATUS_NOTIFICATION, status);
}

void firmwareStatusNotificationRequest(const char *status)
{
    sendStatusOnlyRequest(__func__, "FirmwareStatusNotification", SLOT_FIRMWARE_STATUS_NOTIFICATION, status);
    // Locked only after the frame is handed over, so stateLock is not held by this function while
    // the frame is built.
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.firmwareRetryWanted = 1;
}

void SecurityEventNotificationRequest(const char *type, const char *timestamp, const char *techInfo)
{
    printf("SECURITY NOTIFICATION REQUEST\n");
    // A null text becomes empty here, since a std::string must not be made from a null pointer. A
    // techInfo of 300 characters leaves with 255.
    std::string eventType = cutToOcppLength(type ? type : "", securityTypeMax);
    std::string info = cutToOcppLength(techInfo ? techInfo : "", techInfoMax);
    char frame[NOTIFICATION_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[NOTIFICATION_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("SecurityEventNotification", frame, sizeof frame,
                                       SLOT_SECURITY_EVENT_NOTIFICATION);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddString("type", eventType.c_str());
    jwAddString("timestamp", timestamp);
    jwAddString("techInfo", info.c_str());
    int result = jwClose();
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, ownConnectorId());
}

void signCertificateRequest(const char *csr)
{
    // Both buffers together take over 20000 bytes, so they live on the heap instead of the
    // thread's stack.
    std::vector<char> frame(SIGN_CERTIFICATE_PAYLOAD + FRAME_PREFIX_MAX);
    std::vector<char> payload(SIGN_CERTIFICATE_PAYLOAD);
    prepareCPInitiatedMessageFirstPart("SignCertificate", frame.data(), frame.size(), SLOT_SIGN_CERTIFICATE);
    jwBeginDocument(payload.data(), static_cast<uint32_t>(payload.size()), JW_OBJECT, 0);
    jwAddString("csr", csr);
    int result = jwClose();
    finishOutgoingFrame(__func__, frame.data(), frame.size(), payload.data(), result, ownConnectorId());
}

void setChargingProfileRequest(int connectorId, int limit)
{
    char frame[SLAVE_PROFILE_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[SLAVE_PROFILE_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("SetChargingProfile", frame, sizeof frame, NO_REQUEST_ID_SLOT);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddInt("connectorId", connectorId);
    jwAddInt("limit", limit);
    int result = jwClose();
    // Queued for the slave connector, so it leaves on the connector-group link.
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, connectorId);
}
