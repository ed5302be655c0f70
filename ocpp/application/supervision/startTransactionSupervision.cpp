/*
 * Calls the retry step, without stateLock held, while a start is pending; otherwise it holds the
 * retry timer at 30 and the attempt count at 0.
 */
#include "supervision/supervisor.h"

#include <mutex>

#include "records/records.h"
#include "startTransaction.h"

namespace {
enum { RETRY_TIMER_IDLE = 30 };
}  // namespace

void superviseStartTransaction()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        if (!t.startTransactionPending) {
            t.startTransactionRetryTimer = RETRY_TIMER_IDLE;
            t.startTransactionAttempts = 0;
            return;
        }
    }
    startTransactionRetryStep();
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.preparingSent = 0;
}
