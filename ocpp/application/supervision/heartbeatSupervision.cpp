/*
 * Sends a heartbeat when the due mark is up, repeats it when no answer comes, and closes the
 * session after too many sends. Decisions are made under stateLock; the request and the close
 * follow after it is released. Nothing happens before the boot is accepted or with an interval of
 * 0.
 */
#include "supervision/supervisor.h"

#include "config/configStore.h"
#include "heartbeat.h"
#include "logging.h"
#include "records/records.h"

#include <mutex>

namespace {
enum { HEARTBEAT_RESEND_AFTER = 29, HEARTBEAT_FAILURES_ALLOWED = 2 };
}  // namespace

void superviseHeartbeat()
{
    if (configWorkingCopy(ConfigKey::HeartbeatInterval) == 0)
        return;
    bool send = false, resend = false, close;
    int failures = 0;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        if (!b.bootAccepted)
            return;
        if (b.heartbeatDue) {
            send = true;
            b.heartbeatDue = 0;
            b.heartbeatAwaitingAnswer = 1;
        } else if (b.heartbeatAwaitingAnswer && b.heartbeatResendTimer++ > HEARTBEAT_RESEND_AFTER) {
            resend = true;
        }
        if (send || resend) {
            // The count rises with each send: from 0, the third send makes it 3, above the allowed
            // 2, so that heartbeat still goes out and the session closes after it.
            failures = b.heartbeatFailures++;
            b.heartbeatResendTimer = 0;
        }
        close = b.heartbeatFailures > HEARTBEAT_FAILURES_ALLOWED;
    }
    if (resend)
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "heartbeat resend\n");
    if (send || resend) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "heartbeat fail count: %d\n", failures);
        heartbeatRequest();
    }
    if (close) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "heartbeat error...............\n");
        closeSupervisedSession();
    }
}

void clearHeartbeatTimer()
{
    std::lock_guard<std::mutex> hold(stateLock);
    // The next mark from markHeartbeatDue is then a full interval away.
    bootHeartbeatState.heartbeatTimer = 0;
}
