#include "supervision/supervisor.h"

#include <mutex>

#include "offline/offlineReplay.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "stores/offlineQueueState.h"

namespace {
int replayTimer = 0;  // supervisor thread only
}

void superviseOfflineReplay()
{
    OfflineQueueState &q = offlineQueueState;
    int previous = replayTimer++;
    if (!q.replayIdle && !q.replayedStartAwaitingAnswer && previous >= 1) {
        replayOfflineCache();
        replayTimer = 0;
    } else if (q.replayIdle && q.stopAfterReplay) {
        // A replayed start was refused: charging stops only once the replay is done.
        {
            std::lock_guard<std::mutex> hold(stateLock);
            transactionState.stopReason[STOP_DEAUTHORIZED] = 1;
        }
        smartChargeSendMessage(SMART_STOP_CHARGING);
        q.stopAfterReplay = 0;
    }
}
