/*
 * Applies the central system's answer to a BootNotification. The parser ends the resending, sets
 * the clock, settles the connection URL override and stores the interval, and only then lets
 * handleBootStatus act on the status. An accepted boot reports a finished firmware installation,
 * marks the connection as up and may have the connector reported again. Flags shared with other
 * threads are changed in short stateLock scopes.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "frames/answerMembers.h"
#include "callResultAnswers.h"
#include "config/configChecks.h"
#include "config/configLoader.h"
#include "config/configStore.h"
#include "stateFiles/firmwareStatusFile.h"
#include "logging.h"
#include "config/ocppSettings.h"
#include "frames/ocppTime.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "stationEventRequests.h"
#include "statusWords.h"
#include "link/webSocketSession.h"

namespace {

// The answer's interval becomes HeartbeatInterval, kept in the store and in webconfig.db.
void storeHeartbeatInterval(const char *interval)
{
    int seconds = 0;
    // The interval is checked before anything is stored: "300" goes on, while a text such as "abc"
    // keeps the old value and the boot status is still handled.
    if (!parseConfigInteger(interval, seconds)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "BootNotification interval \"%s\" is not a number, kept %d\n", interval,
                    configWorkingCopy(ConfigKey::HeartbeatInterval));
        return;
    }
    {
        // The working copy is derived from the stored text, so the text comes first. Both change
        // under one lock, so another holder never sees them disagree.
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        setConfigText(ConfigKey::HeartbeatInterval, interval);
        setWorkingCopyFromText(ConfigKey::HeartbeatInterval);
    }
    // Called after the store lock is released, so the lock is not held during the update.
    updateOcppConfiguration("HeartbeatInterval", interval);
}

// A firmware installed before this boot is reported once, then forgotten.
void reportInstalledFirmware()
{
    readFirmwareUpdateStatus();
    char status[TEXT_SMALL];
    {
        // The status is copied so that the comparisons and calls below run without stateLock.
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(status, stationBusIdentity.firmwareUpdateStatus);
    }
    if (strcmp(status, "Installed") != 0 && strcmp(status, "InstallationFailed") != 0)
        return;
    firmwareStatusNotificationRequest(status);
    // Replacing the outcome with "Idle" makes the check above return on the next boot. It comes
    // after the request, so an interruption repeats the report instead of losing it.
    writeFirmwareUpdateStatus("Idle");
}

// The calls between the scopes run with stateLock released, because a std::mutex must not be
// locked twice by one thread.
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
        // A triggered boot skips this block. Otherwise a first boot, or a later one with the
        // setting at 1, clears the reported marks; bootedOnce 1 with the setting at 0 leaves them
        // alone.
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
        // Set only after the test above, which needs the value from before this boot.
        bootHeartbeatState.bootedOnce = 1;
        pendingCommandState.triggerInProgress = 0;
        transactionState.availableReported = 1;
        bootHeartbeatState.heartbeatDue = 1;
    }
    setConnectionStatus(1);
    powerOfferedText();
}

}  // namespace

void parseBootNotificationResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "BootNotification Message Received :\n");
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // Retry is the starting assumption; acceptBoot takes it back, while the other outcomes
        // leave it set.
        bootHeartbeatState.bootRetryPending = 1;
        bootHeartbeatState.bootAwaitingAnswer = 0;
        bootHeartbeatState.bootResendTimer = 0;
        bootHeartbeatState.bootResendCount = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[16], currentTime[32], interval[10];
    answerMember(members, "status", status, sizeof status);
    // The clock is set only when the answer carries a time; the station's internal answer has
    // none.
    if (answerMember(members, "currentTime", currentTime, sizeof currentTime)) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- CurrentTime: %s\n", currentTime);
        setSystemTimeFromText(currentTime);
    }
    answerMember(members, "interval", interval, sizeof interval);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Interval: %d\n", atoi(interval));

    StatusWordCode code = bootStatusFromText(status);
    // Only a central system that takes the station makes the override URL the setting.
    commitConnectionUrlOverride(code == STATUS_ACCEPTED || code == STATUS_PENDING);
    // Comes before the status is handled and also applies to a rejection, whose retry waits for
    // this interval.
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
    // bootAccepted stays unchanged, a retry is requested, and the reset pilot state makes the
    // status notifier report the connector again.
    case STATUS_PENDING: {
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.previousPilotState = -1;
        bootHeartbeatState.bootRetryPending = 1;
        break;
    }
    // A code outside the three known ones drops the connection status to 0.
    default:
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Invalid result from bootnotification.\nRestarting the connection.\n");
        setConnectionStatus(0);
        break;
    }
}
