#include "supervision/supervisor.h"

#include <mutex>

#include "bus/busOutbound.h"
#include "frames/ocppTime.h"
#include "records/records.h"
#include "stateFiles/availabilityFile.h"
#include "statusNotification.h"

namespace {
enum { CHANGE_TO_INOPERATIVE = 1 };
}  // namespace

void superviseScheduledInoperative()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.inoperativePending || transactionState.authorize_flag != 0)
            return;
        p.inoperativePending = 0;
    }
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    statusNotificationRequest("Unavailable", "NoError", 0, timestamp);
    statusNotificationRequest("Unavailable", "NoError", 1, timestamp);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.chargerAvailability = 0;
    }
    writeConsoleParameters("0");
    uart_message(BUS_CHANGE_AVAILABILITY, CHANGE_TO_INOPERATIVE);
}
