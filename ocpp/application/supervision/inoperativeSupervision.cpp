/*
 * Applies a waiting Inoperative once no session is authorised, clearing the flag under stateLock
 * and calling applyInoperative after releasing it.
 */
#include "supervision/supervisor.h"

#include <mutex>

#include "changeAvailability.h"
#include "records/records.h"

void superviseScheduledInoperative()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.inoperativePending || transactionState.authorize_flag != 0)
            return;
        p.inoperativePending = 0;
    }
    applyInoperative();
}
