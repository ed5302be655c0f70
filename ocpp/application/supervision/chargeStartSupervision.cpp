/*
 * Watches the pilot state around a start: it reports Preparing, gives the start up when no cable
 * is plugged in time, or marks a transaction as pending. superviseChargeStart reads and changes
 * transactionState under stateLock, notes in local variables what is to be sent, and sends once
 * the lock is released. The check functions share its reading of the pilot numbers.
 */
#include "authorization/authorization.h"

#include "authorization/authorizationActions.h"
#include "bus/busOutbound.h"
#include "logging.h"
#include "frames/ocppTime.h"
#include "records/records.h"

#include <cstdio>

namespace {

bool isCharging(int pilot)
{
    return pilot == 3 || pilot == 5 || pilot == 7;
}

bool isPlugged(int pilot)
{
    return pilot == 2 || pilot == 4 || pilot == 6;
}

// The driver did not plug in within ConnectionTimeOut: the start is given up.
void timeOutStart()
{
    // Sent first: the Timeout answer carries the idTag of the waiting start.
    uart_message(BUS_AUTHORIZATION_RESPONSE, STATUS_TIMEOUT);
    AuthorizationActions actions;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remote_id_send = 0;
        transactionState.charge_start_timer = 0;
        transactionState.remoteStartDeciding = 0;
        // Fills actions while the lock is held; they are sent below once it is free.
        abandonWaitingStart(actions);
    }
    sendAuthorizationActions(actions);
}

}  // namespace

bool chargingStatusCheck()
{
    return isCharging(connectorState.pilotState);
}

bool cablePluggedCheck()
{
    return isPlugged(connectorState.pilotState);
}

bool authorizeFlagCheck()
{
    std::lock_guard<std::mutex> hold(stateLock);
    return transactionState.authorize_flag == 1;
}

void superviseChargeStart()
{
    int connectionTimeOut = readAuthorizationSettings().connectionTimeOut;
    AuthorizationActions preparing;
    bool timedOut = false;
    bool waitsForTransaction = false;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        int pilot = connectorState.pilotState;
        // preparingSent stops the report from being repeated on later calls in pilot state 0.
        if (pilot == 0 && t.preparingSent == 0) {
            t.availableReported = 0;
            if (connectorState.faultState == 0)
                preparing.connectorStatus = "Preparing";
            t.preparingSent = 1;
        }
        // Counted whatever the current limit: it is -1 until a first limit arrives.
        if (!isCharging(pilot) && t.authorize_flag == 1 && !isPlugged(pilot)) {
            printf("chargingStatusCheck %d\n", isCharging(pilot));
            printf("charging_profile_current_limit %i\n", connectorState.charging_profile_current_limit);
            printf("authorize_flag %i\n", t.authorize_flag);
            printf("cablePluggedCheck %d\n", isPlugged(pilot));
            printf("ConnectionTimeOut %d\n", connectionTimeOut);
            printf("charge_start_timer %d\n", t.charge_start_timer);
            t.charge_start_timer++;
            // Equality makes this true on one call: with a time-out of 60, when the count reaches
            // 61. timeOutStart then sets the timer back to 0.
            timedOut = t.charge_start_timer == connectionTimeOut + 1;
        }
        // States 2 to 7 are those that isPlugged and isCharging cover between them, so this branch
        // and the count above exclude each other within one call.
        if (pilot >= 2 && pilot <= 7) {
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "start trans send is ok\n");
            waitsForTransaction = true;
            t.startTransactionPending = 1;
            t.charge_start_timer = 0;
            t.preparingSent = 1;
            // This also keeps superviseFreeMode from asking again now that freeModeStartRequested
            // is cleared below.
            t.chargingAuthorised = 1;
            t.startRequested = 0;
            t.remoteStartRequested = 0;
            t.freeModeStartRequested = 0;
        }
    }
    if (waitsForTransaction)
        updateTimestamp();
    sendAuthorizationActions(preparing);
    // Must stay outside the block above: timeOutStart takes stateLock itself, and one thread
    // cannot lock a std::mutex twice.
    if (timedOut)
        timeOutStart();
}
