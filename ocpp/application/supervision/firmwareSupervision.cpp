/*
 * Starts firmware download attempts, by default on a detached thread, and counts them against the
 * allowed retries. superviseFirmwareDownload decides under stateLock whether an attempt is due,
 * then marks it as running and starts it outside the lock. firmwareRetryWanted has to be set for
 * the first attempt as well as for the later ones.
 */
#include "supervision/firmwareSupervision.h"

#include <ctime>
#include <mutex>
#include <thread>

#include "firmware/firmwareDownload.h"
#include "firmware/firmwareRequest.h"
#include "firmwareStatusNotification.h"
#include "logging.h"
#include "records/records.h"

namespace {

int retryWait = 0;

// A transfer takes up to several minutes: heartbeats and stops go on meanwhile.
void startWorker()
{
    std::thread([] { downloadFirmware(); }).detach();
}

}  // namespace

void (*startFirmwareAttempt)() = startWorker;

void superviseFirmwareDownload()
{
    bool retry;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.firmwareUpdatePending || p.firmwareDownloadRunning || !p.firmwareRetryWanted) {
            retryWait = 0;
            return;
        }
        retry = p.firmwareAttempts > 0;
        // With two retries, attempts 1 to 3 run; the count of 3 then exceeds 2 and the update is
        // dropped.
        if (retry && p.firmwareAttempts > p.firmwareRetries) {
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "firmware update dropped after %d attempts\n",
                        p.firmwareAttempts);
            p.firmwareUpdatePending = 0;
            p.firmwareRetryWanted = 0;
            p.firmwareAttempts = 0;
            retryWait = 0;
            return;
        }
        // An interval of 10 lets ten calls pass and goes on to the retry on the eleventh.
        if (retry && retryWait++ < p.firmwareRetryInterval)
            return;
    }
    if (!retry && time(nullptr) < currentFirmwareRequest().retrieveAt)
        return;
    if (retry)
        firmwareStatusNotificationRequest("Downloading");
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        p.firmwareAttempts++;
        // Set before the attempt starts, so the next call cannot start a second download beside
        // it.
        p.firmwareDownloadRunning = 1;
        p.firmwareRetryWanted = 0;
        retryWait = 0;
    }
    startFirmwareAttempt();
}
