/*
 * Carries an accepted reset through by counting passes. acceptReset marks the kind and sets the
 * countdown; superviseReset lowers it under stateLock, sends the agent its command on the way and
 * reports the connectors unavailable at zero. Bus and status calls run after the lock is released.
 */
#include "supervision/supervisor.h"

#include <cstdio>
#include <mutex>

#include "bus/busOutbound.h"
#include "frames/ocppTime.h"
#include "logging.h"
#include "records/records.h"
#include "statusNotification.h"

namespace {

enum { AGENT_COMMAND_AT = 4, AGENT_SOFT_RESET = 0, AGENT_HARD_RESET = 1 };

// The station reports itself gone before the agent restarts it.
void reportUnavailable(int ownConnector)
{
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    statusNotificationRequest("Unavailable", "NoError", 0, timestamp);
    statusNotificationRequest("Unavailable", "NoError", ownConnector, timestamp);
}

}  // namespace

void acceptReset(bool hard)
{
    std::lock_guard<std::mutex> hold(stateLock);
    PendingCommandState &p = pendingCommandState;
    (hard ? p.hardResetPending : p.softResetPending) = 1;
    // A second request during a countdown starts it over, and a kind already marked stays marked.
    p.resetCountdown = RESET_COUNTDOWN_START;
}

void superviseReset()
{
    bool hard;
    int countdown, ownConnector;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.hardResetPending && !p.softResetPending)
            return;
        // With both kinds marked, hard wins.
        hard = p.hardResetPending;
        countdown = --p.resetCountdown;
        if (countdown <= 0) {
            // Done: a later Reset counts down from the start again.
            p.hardResetPending = 0;
            p.softResetPending = 0;
            p.resetCountdown = RESET_COUNTDOWN_START;
        }
        ownConnector = connectorState.ownConnectorId;
    }
    if (!hard)
        printf("soft reset received  timer : %d\n", countdown);
    // Equality sends the command once per run: counting from 6, the second pass reaches 4 and the
    // sixth reaches 0.
    if (countdown == AGENT_COMMAND_AT)
        uart_message(BUS_AGENT_COMMAND, hard ? AGENT_HARD_RESET : AGENT_SOFT_RESET);
    if (countdown > 0)
        return;
    if (!hard)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "soft reset received2\n");
    reportUnavailable(ownConnector);
}
