#include "supervision/supervisor.h"

#include "logging.h"
#include "stores/offlineQueueState.h"

void superviseEmptyReplay()
{
    OfflineQueueState &q = offlineQueueState;
    // Rows still stored wait for the replay itself; with none the replay has nothing to do.
    if (q.replayIdle || q.cache_row_number <= q.cache_last_row_id)
        return;
    q.replayIdle = 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "offline store empty: nothing to replay\n");
}
