/*
 * Turns pilot, cable, availability and fault state into status notifications and the commands that
 * go with them. Each step copies the pilot state, decides under stateLock what is due, and
 * collects it in a NotifierActions that is sent after the lock is released. A fault takes a second
 * round, because the reservation is cancelled before the fault is reported. Marks in the shared
 * state, such as previousPilotState and faultReported, hold back repeats; resetting one makes its
 * report due again.
 */
#include "connectorStatus/statusNotifier.h"

#include <cstdio>
#include <mutex>

#include "bus/busOutbound.h"
#include "connectorStatus/faultTable.h"
#include "frames/ocppTime.h"
#include "link/webSocketSession.h"
#include "logging.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "statusNotification.h"
#include "stores/offlineQueueState.h"
#include "stores/reservationStore.h"

namespace {

enum { LOW_CURRENT_LIMIT = 5, MAX_REPORTS = 2 };

// The texts are not copied: they are literals or fault-table entries, which outlive the lock and
// the step.
struct StatusReport {
    const char *status;
    const char *errorCode;
    int connectorId;
};

// What one step decided under the state lock, done once it is released.
struct NotifierActions {
    StatusReport reports[MAX_REPORTS];
    int reportCount = 0;
    bool authorizationAccepted = false;
    bool stopCharging = false;

    void report(const char *status, const char *errorCode, int connectorId)
    {
        // There is no bounds check. A step adds at most two reports: Unavailable for connector 0
        // and the own one, or Available for connector 0 and one from the pilot rules. A path that
        // adds a third must raise MAX_REPORTS.
        reports[reportCount++] = {status, errorCode, connectorId};
    }
};

bool plugged(int pilot)
{
    return pilot == 2 || pilot == 4 || pilot == 6;
}

// The first of the pilot rules that applies. Caller holds stateLock.
void applyPilotRules(NotifierActions &actions)
{
    ConnectorState &c = connectorState;
    TransactionState &t = transactionState;
    int state = c.actual_state;
    int own = c.ownConnectorId;
    // Limits 0 to 5 count as low; a negative limit does not, so -1 never suspends.
    bool lowLimit = c.charging_profile_current_limit >= 0 && c.charging_profile_current_limit <= LOW_CURRENT_LIMIT;
    bool authorised = t.authorize_flag == 1;
    bool transaction = t.transactionStarted == 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "previous state: %d, actual_state: %d \n", c.previousPilotState, state);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "proximityValue: %d \n", c.proximityValue);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "starting_flag :%d \n", t.startTransactionSent);
    // Tested first, so a low limit in a confirmed transaction is reported as SuspendedEVSE
    // whatever the pilot state. The mark then lets later pilot changes through to the rules below.
    if (lowLimit && authorised && !c.suspendedEvseReported && t.transactionConfirmed == 1) {
        actions.report("SuspendedEVSE", "NoError", own);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "current level 0\n");
        c.previousPilotState = state;
        c.suspendedEvseReported = 1;
    } else if (state == 0 && !transaction &&
               (c.proximityValue == 1 || c.proximityValue == 2 || c.lockableCableValue)) {
        // The vehicle left without a transaction: the session ends here.
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "available finishing Flag: %d\n", t.stopInProgress);
        t.chargingAuthorised = 0;
        actions.stopCharging = true;
        // Now equal to the pilot state, so the rules rest until it changes. The reset in
        // noFaultStep does not undo this, as it needs proximityValue 0 and no lockable cable.
        c.previousPilotState = 0;
        t.stopInProgress = 0;
        c.zeroCurrentStart = 0;
        // Arms the Preparing rules below, which clear it when they report.
        t.availableReported = 1;
        c.evDisconnectHandled = 0;
        actions.report(reservationState.reserved ? "Reserved" : "Available", "NoError", own);
        c.suspendedEvseReported = 0;
        bootHeartbeatState.meterTimer = 0;
    } else if (state == 0 && c.proximityValue == 0 && transaction && !c.evDisconnectHandled) {
        t.stopReason[STOP_EV_DISCONNECTED] = 1;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "\n unplugged\n");
        // With -1 the rules run again at the next step although the pilot stays at 0;
        // evDisconnectHandled keeps this one from repeating.
        c.previousPilotState = -1;
        actions.stopCharging = true;
        t.stopInProgress = 0;
        c.zeroCurrentStart = 0;
        t.availableReported = 1;
        c.evDisconnectHandled = 1;
    } else if (!authorised && !t.stopInProgress && state == 0 && c.proximityValue == 0 && t.availableReported) {
        // A cable put into the socket.
        actions.report("Preparing", "NoError", own);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "prepairing send pp is 0\n");
        t.availableReported = 0;
    } else if (!authorised && !t.stopInProgress && plugged(state)) {
        // triggerInProgress lets the plugged state go out once more even though it was already
        // reported.
        if (t.availableReported || pendingCommandState.triggerInProgress) {
            actions.report(c.zeroCurrentStart ? "SuspendedEVSE" : "Preparing", "NoError", own);
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "finishing Flag: %d\n", t.stopInProgress);
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "prep send\n");
            t.availableReported = 0;
            c.evDisconnectHandled = 0;
            pendingCommandState.triggerInProgress = 0;
        }
        c.previousPilotState = state;
    } else if (state == 3 && t.startTransactionSent) {
        // Apart from the low-limit rule, nothing handles pilot states 3 and 5 until
        // startTransactionSent is set. previousPilotState is left alone meanwhile, so a later step
        // can send the report without a new pilot change.
        actions.report("SuspendedEV", "NoError", own);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "suspendedev send\n");
        c.previousPilotState = 3;
        c.suspendedEvseReported = 0;
    } else if (state == 5 && t.startTransactionSent) {
        actions.report("Charging", "NoError", own);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "charging send\n");
        c.previousPilotState = 5;
        c.evDisconnectHandled = 0;
        c.suspendedEvseReported = 0;
    } else if ((state == 2 || state == 4) && t.stopInProgress && !transaction) {
        // Finishing went out with the StopTransaction.
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "charging send\nfinishing flag true\n");
        c.previousPilotState = state;
    } else if (state < 0 || state > 7) {
        // Logged once, not every second.
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "pilot state %d is not one the notifier knows\n", state);
        c.previousPilotState = state;
    }
}

// Caller holds stateLock.
void noFaultStep(NotifierActions &actions)
{
    ConnectorState &c = connectorState;
    const TransactionState &t = transactionState;
    // Keeps the rules running at every step in this state, because they also depend on flags that
    // can change while the pilot stays at 0.
    if (c.proximityValue == 0 && !c.lockableCableValue && c.actual_state == 0)
        c.previousPilotState = -1;
    // Only a limit of exactly 0 with authorisation keeps the mark; otherwise SuspendedEVSE may be
    // reported again when the rules next run.
    if (c.charging_profile_current_limit != 0 || t.authorize_flag != 1)
        c.suspendedEvseReported = 0;
    if (c.actual_state != c.previousPilotState)
        applyPilotRules(actions);
    // The fault episode is over, so the next fault is reported again.
    c.faultReported = 0;
}

// Caller holds stateLock. The report itself waits for the reservation to be cancelled.
bool faultStep()
{
    ConnectorState &c = connectorState;
    const TransactionState &t = transactionState;
    // Bits 13 to 15, 0xE000, are the over-current row that the fault table only logs. While one is
    // set, the plugged state below is not marked as seen.
    const uint32_t overCurrentBits = (1u << 13) | (1u << 14) | (1u << 15);
    if (!t.transactionStarted && t.authorize_flag == 0) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "\n starting flag : %d", t.startTransactionSent);
        // No pilot state equals -1 in normal use, so the rules run as soon as the fault clears.
        c.previousPilotState = -1;
    } else if ((c.actual_state == 2 || c.actual_state == 4) && !(c.faultState & overCurrentBits)) {
        // The plugged state is not reported again when the fault clears.
        c.previousPilotState = c.actual_state;
    }
    // True until reportFault sets the mark, then false for the rest of the episode.
    return !c.faultReported;
}

// The fault word's one report of this episode. Caller holds stateLock.
void reportFault(NotifierActions &actions)
{
    ConnectorState &c = connectorState;
    TransactionState &t = transactionState;
    // The word is read afresh, since the lock was free while the reservation was being cancelled
    // and bits may have changed.
    const FaultRow &row = reportedFault(c.faultState);
    if (row.vendorErrorCode)
        copyText(c.pendingVendorErrorText, row.vendorErrorCode);
    actions.report("Faulted", row.errorCode, c.ownConnectorId);
    if (row.extra == FAULT_LOCK_FAILURE_STOP) {
        t.stopReason[STOP_OTHER] = 1;
        if (t.remoteStarted)
            t.remote_id_send = 1;
        actions.authorizationAccepted = true;
        actions.stopCharging = true;
    } else if (row.extra == FAULT_OVER_CURRENT_STOP) {
        t.stopReason[STOP_OTHER] = 1;
        actions.stopCharging = true;
    }
    // Lets a plugged vehicle or cable be reported as Preparing once the fault has cleared.
    t.availableReported = 1;
    c.faultReported = 1;
}

void send(const NotifierActions &actions, const char *timestamp)
{
    // Runs with stateLock released: it is not recursive, so a callee that takes it would otherwise
    // deadlock. Reports go out in the order collected, ahead of the commands.
    for (int i = 0; i < actions.reportCount; i++)
        statusNotificationRequest(actions.reports[i].status, actions.reports[i].errorCode,
                                  actions.reports[i].connectorId, timestamp);
    if (actions.authorizationAccepted)
        uart_message(BUS_AUTHORIZATION_RESPONSE, STATUS_ACCEPTED);
    if (actions.stopCharging)
        smartChargeSendMessage(SMART_STOP_CHARGING);
}

// A fault ends any reservation: the agent hears it, then it is forgotten.
void cancelReservation()
{
    uart_message(BUS_CANCEL_RESERVATION, 0);
    {
        // Once this is cleared, a connector that becomes free is reported as Available and not as
        // Reserved.
        std::lock_guard<std::mutex> hold(stateLock);
        reservationState.reserved = 0;
    }
    deleteReservations();
}

}  // namespace

void statusNotificationStep()
{
    char timestamp[TIMESTAMP_TEXT];
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // One copy serves the whole step, so a pilot change between the two locked sections cannot
        // mix two states.
        connectorState.actual_state = connectorState.pilotState;
    }
    // Taken once, so a fault report carries the time of the step and not the time after the
    // cancellation.
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    // Returns before any mark is set, so whatever is due now is still due when the connection or
    // offline_flag is there.
    if (getConnectionStatus() != 1 && offlineQueueState.offline_flag != 1)
        return;
    NotifierActions actions;
    bool faultToReport = false;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        ConnectorState &c = connectorState;
        // While the charger is unavailable neither the pilot rules nor the fault steps run. Both
        // branches share availabilityReported, so code that changes chargerAvailability has to
        // clear it for the new value to be reported.
        if (c.chargerAvailability == 0) {
            if (!c.availabilityReported) {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "unavailable sended for both connectors(0&1)\n");
                actions.report("Unavailable", "NoError", 0);
                actions.report("Unavailable", "NoError", c.ownConnectorId);
                c.availabilityReported = 1;
            }
        } else {
            if (!c.availabilityReported) {
                actions.report("Available", "NoError", 0);
                c.availabilityReported = 1;
            }
            if (c.faultState == 0)
                noFaultStep(actions);
            else
                faultToReport = faultStep();
        }
    }
    send(actions, timestamp);
    if (!faultToReport)
        return;
    // Takes stateLock itself, so the lock must be free here; the fault report therefore needs its
    // own locked section and its own actions.
    cancelReservation();
    NotifierActions faulted;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        reportFault(faulted);
    }
    send(faulted, timestamp);
}
