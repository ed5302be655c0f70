/*
 * Repeats a BootNotification that got no answer, and sends a new one after a pending retry has
 * waited out HeartbeatInterval. Both functions count their own calls under stateLock and send
 * after releasing it. When the resends are used up, the session is closed.
 */
#include "supervision/supervisor.h"

#include "bootNotification.h"
#include "config/configStore.h"
#include "logging.h"
#include "records/records.h"

#include <mutex>

namespace {
enum { BOOT_RESEND_AFTER = 29, BOOT_RESENDS = 5 };
}  // namespace

void superviseBootResend()
{
    int count;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        // The old timer value is compared: from 0, thirty calls pass and the 31st resends.
        if (!b.bootAwaitingAnswer || b.bootResendTimer++ <= BOOT_RESEND_AFTER)
            return;
        b.bootResendTimer = 0;
        // Counts 1 to 5 resend; the sixth gives up and closes.
        count = ++b.bootResendCount;
        if (count > BOOT_RESENDS)
            b.bootAwaitingAnswer = 0;
    }
    if (count <= BOOT_RESENDS) {
        bootNotificationRequest();
        return;
    }
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "boot error count: %d\n", count);
    closeSupervisedSession();
}

void superviseBootRetry()
{
    int interval = configWorkingCopy(ConfigKey::HeartbeatInterval);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        // With an interval of 10, ten calls pass and the eleventh sends.
        if (!b.bootRetryPending || b.bootRetryTimer++ < interval)
            return;
        b.bootRetryPending = 0;
        b.bootRetryTimer = 0;
    }
    bootNotificationRequest();
}
