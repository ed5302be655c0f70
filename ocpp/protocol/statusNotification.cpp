/*
 * Queues a connector's status as a StatusNotification, taking along the vendor error text left in
 * the shared connector state, and logs the answer.
 */
#include "statusNotification.h"

#include <string>

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "records/records.h"

namespace {
enum { STATUS_NOTIFICATION_PAYLOAD = 1024 };
const size_t vendorErrorCodeMax = 50;

// Reads and clears the text under one hold of stateLock, so two senders cannot both report it and
// a text stored in between is not wiped unread.
std::string takePendingVendorError()
{
    std::lock_guard<std::mutex> hold(stateLock);
    std::string text = connectorState.pendingVendorErrorText;
    connectorState.pendingVendorErrorText[0] = '\0';
    return text;
}
}  // namespace

void statusNotificationRequest(const char *status, const char *errorCode, int connectorId, const char *timestamp)
{
    std::string vendorError = cutToOcppLength(takePendingVendorError(), vendorErrorCodeMax);
    char frame[STATUS_NOTIFICATION_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[STATUS_NOTIFICATION_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("StatusNotification", frame, sizeof frame, SLOT_STATUS_NOTIFICATION);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddInt("connectorId", connectorId);
    jwAddString("errorCode", errorCode);
    jwAddString("status", status);
    jwAddString("timestamp", timestamp);
    // An empty text leaves the member out altogether instead of sending an empty string.
    if (!vendorError.empty())
        jwAddString("vendorErrorCode", vendorError.c_str());
    int result = jwClose();
    // The queue gets the same connector id as the payload, 0 included.
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, connectorId);
}

void parseStatusNotificationResponse(const char *payload)
{
    logAnswer("Status Notification Message Received :\n", payload);
}
