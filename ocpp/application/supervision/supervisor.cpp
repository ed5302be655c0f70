/*
 * Runs the supervision steps in a fixed order on one detached thread, about once a second. Waits
 * are counted in passes, so the timers rely on supervisorStep being called at that pace. Shared
 * records are read and changed under stateLock, which is released before frames are queued or the
 * session is closed. Steps that need a session run only while ws_established is set.
 */
#include "supervision/supervisor.h"
#include "supervision/firmwareSupervision.h"

#include "authorization/authorization.h"
#include "connectorStatus/statusNotifier.h"
#include "transaction/stopDecisions.h"
#include "logging.h"
#include "records/records.h"
#include "station/seams.h"
#include "link/senderRingBuffer.h"
#include "smartCharge/smartChargeLink.h"
#include "link/webSocketLinkState.h"
#include "link/webSocketSession.h"

#include <string>
#include <thread>

namespace {
enum { AUTHORIZE_RESEND_AFTER = 14, AUTHORIZE_RESENDS = 1 };
}  // namespace

// Takes stateLock itself, so the caller must have released it: a std::mutex cannot be locked twice
// by one thread. The link is marked down before the session is closed.
void closeSupervisedSession()
{
    setConnectionStatus(0);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.heartbeatFailures = 0;
        bootHeartbeatState.heartbeatAwaitingAnswer = 0;
        transactionState.remoteStartDeciding = 0;  // no answer comes on a closed session
    }
    webSocketLinkState.stopRequest = 1;
    webSocketLinkState.ws_established = 0;
    closeWebSocketSession();
}

void superviseAuthorizeResend()
{
    if (getConnectionStatus() != 1)
        return;
    std::string frame;
    bool close = false;
    int resends = 0;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        if (!t.authorizeAwaitingAnswer)
            return;
        // The old value is compared: from 0, fifteen passes see 0 to 14, and the 16th sees 15 and
        // resends.
        if (t.authorizeResendTimer++ > AUTHORIZE_RESEND_AFTER) {
            frame = t.authorizeFrame;
            t.authorizeResendCount++;
            resends = t.authorizeResendCount;
            t.authorizeResendTimer = 0;
        }
        // The first resend makes the count 1 and keeps waiting; the second makes it 2, so frame is
        // filled and close is set on the same pass.
        if (t.authorizeResendCount > AUTHORIZE_RESENDS) {
            t.authorizeAwaitingAnswer = 0;
            t.authorizeResendCount = 0;
            t.remoteStartDeciding = 0;  // its Authorize timed out
            close = true;
        }
    }
    // The resend that comes with the drop is queued after the link is marked
    // down, so the sender cannot put it on the link being closed.
    if (close) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "auth receive error...............\n");
        closeSupervisedSession();
    }
    if (!frame.empty()) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "auth fail count: %d\n", resends);
        int connectorId;
        {
            std::lock_guard<std::mutex> hold(stateLock);
            connectorId = connectorState.ownConnectorId;
        }
        enqueueOutgoingMessage(frame.c_str(), static_cast<uint8_t>(connectorId));
    }
}

// If the ping step closes the session, the rest of this branch still runs;
// superviseAuthorizeResend then returns early because it checks the connection status itself.
void supervisorStep()
{
    superviseBootResend();
    if (webSocketLinkState.ws_established) {
        superviseBootRetry();
        superviseWebSocketPing();
        superviseAuthorizeResend();
        superviseHeartbeat();
    } else {
        clearHeartbeatTimer();
    }
    superviseMeterValues();
    statusNotificationStep();
    superviseResetAfterFirmware();
    superviseFirmwareDownload();
    superviseStartTransaction();
    stopTransactionStep();
    superviseReset();
    // Copied out under the lock, because superviseChargeStart is called with the lock released.
    bool startWaits;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        const TransactionState &t = transactionState;
        startWaits = t.startRequested || t.remoteStartRequested || t.freeModeStartRequested;
    }
    if (startWaits)
        superviseChargeStart();
    superviseUnlock();
    superviseReservation();
    superviseFreeMode();
    superviseScheduledInoperative();
    superviseOfflineReplay();
    superviseDisconnection();
}

void supervisorTimer()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(smartChargeState.diagnosticsStatus, "Idle");
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "timer start\n");
    for (;;) {
        supervisorStep();
        // The pause follows the step, so a pass lasts one second plus the time the step took.
        sleepSeconds(1);
    }
}

void startSupervisorThread()
{
    std::thread(supervisorTimer).detach();
}
