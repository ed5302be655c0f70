/*
 * Sends a firmware status or logs its answer, and either way sets firmwareRetryWanted.
 */
#include "firmwareStatusNotification.h"

#include <mutex>

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "records/records.h"

void firmwareStatusNotificationRequest(const char *status)
{
    sendStatusOnlyRequest(__func__, "FirmwareStatusNotification", SLOT_FIRMWARE_STATUS_NOTIFICATION, status);
    // Locked only after the send, because sendStatusOnlyRequest takes stateLock itself through
    // ownConnectorId and would deadlock.
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.firmwareRetryWanted = 1;
}

void parseFirmwareStatusNotificationResponse(const char *payload)
{
    logAnswer("Firmware Status Notification Message Received :\n", payload);
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.firmwareRetryWanted = 1;
}
