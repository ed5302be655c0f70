#include <mutex>

#include "callResultAnswers.h"
#include "logging.h"
#include "records/records.h"

namespace {
void logAnswer(const char *heading, const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s", heading);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s\n", payload ? payload : "");
}
}  // namespace

void parseMeterValuesResponse(const char *payload)
{
    logAnswer("Meter Value Message Received :\n", payload);
}

void parseStatusNotificationResponse(const char *payload)
{
    logAnswer("Status Notification Message Received :\n", payload);
}

void parseDiagnosticsStatusNotificationResponse(const char *payload)
{
    logAnswer("Diagnostics Status Notification Message Received :\n", payload);
}

void parseFirmwareStatusNotificationResponse(const char *payload)
{
    logAnswer("Firmware Status Notification Message Received :\n", payload);
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.firmwareRetryWanted = 1;
}

void parseSecurityEventNotificationResponse(const char *payload)
{
    logAnswer("SecurityEventNotification Message Received :\n", payload);
}
