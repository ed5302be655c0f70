/*
 * Tracks the one replayed frame that is waiting for its answer. markReplayedRowSent records the
 * row and its unique id; afterwards replayedRowAnswered, replayedFrameRefused or replayedRowLost
 * ends the wait. cursorLock guards the id and keeps the functions here from seeing each other's
 * changes half done.
 */
#include "stores/offlineReplayCursor.h"

#include <mutex>

#include "logging.h"
#include "stateFiles/cacheSizeFile.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"

namespace {
std::mutex cursorLock;
std::string replayedId;  // the frame the replay sent last
}  // namespace

void markReplayedRowSent(int rowId, const std::string &uniqueId)
{
    std::lock_guard<std::mutex> hold(cursorLock);
    replayedId = uniqueId;
    offlineQueueState.replayRowInFlight = rowId;
}

void noteReplayedFrameId(const std::string &uniqueId)
{
    std::lock_guard<std::mutex> hold(cursorLock);
    replayedId = uniqueId;
}

void replayedRowAnswered()
{
    std::lock_guard<std::mutex> hold(cursorLock);
    // Taking the row and leaving 0 in one step means a second answer returns early and deletes
    // nothing.
    int row = offlineQueueState.replayRowInFlight.exchange(0);
    if (row == 0)
        return;
    deleteOfflineMessage(row);
    offlineQueueState.cache_row_number = row + 1;
    offlineQueueState.cache_delete_row_number++;
    writeCacheSize(offlineQueueState.cache_last_row_id, row + 1);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "replayed row %d answered and deleted\n", row);
}

void replayedFrameRefused(const char *uniqueId)
{
    {
        std::lock_guard<std::mutex> hold(cursorLock);
        if (replayedId.empty() || replayedId != uniqueId || offlineQueueState.replayRowInFlight == 0)
            return;
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "replayed row %d refused by the central system, dropped\n",
                    offlineQueueState.replayRowInFlight.load());
        offlineQueueState.replayedStartAwaitingAnswer = 0;
    }
    // Called after the block has released cursorLock, which is not recursive and is taken again
    // inside.
    replayedRowAnswered();
}

void replayedRowLost()
{
    std::lock_guard<std::mutex> hold(cursorLock);
    // replayedId is kept, so isReplayedFrame still recognises the frame once the link is gone.
    offlineQueueState.replayRowInFlight = 0;
    offlineQueueState.replayedStartAwaitingAnswer = 0;
}

bool isReplayedFrame(const std::string &uniqueId)
{
    std::lock_guard<std::mutex> hold(cursorLock);
    return !replayedId.empty() && replayedId == uniqueId;
}
