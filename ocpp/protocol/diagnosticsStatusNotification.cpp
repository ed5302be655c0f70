/*
 * Sends the status of a diagnostics upload through the shared sender for requests that carry only
 * a status, and logs the answer without acting on it.
 */
#include "diagnosticsStatusNotification.h"

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"

void diagnosticsStatusNotificationRequest(const char *status)
{
    sendStatusOnlyRequest(__func__, "DiagnosticsStatusNotification", SLOT_DIAGNOSTICS_STATUS_NOTIFICATION, status);
}

void parseDiagnosticsStatusNotificationResponse(const char *payload)
{
    logAnswer("Diagnostics Status Notification Message Received :\n", payload);
}
