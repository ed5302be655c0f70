#pragma once

#include <atomic>

// Position of the offline store and its replay. Single words, written by the
// store, the cache-size file and the replay; each is read and written whole.
struct OfflineQueueState {
    std::atomic<int> offline_flag{0};        // 1 once a frame found no connection
    std::atomic<int> replayIdle{1};          // 1 when nothing is being replayed
    std::atomic<int> cache_row_number{1};    // row id of the next stored frame to replay
    std::atomic<int> cache_last_row_id{0};   // row id of the last frame stored
    std::atomic<int> cache_empty_flag{0};    // 1 once the replay passed the last row
    std::atomic<int> offlineTxnId{0};        // transaction id given to a replayed StartTransaction
    std::atomic<int> replayedStartAwaitingAnswer{0};  // 1 from the replay of a StartTransaction until its answer
    std::atomic<int> replayRowInFlight{0};   // row id replayed and not yet answered; 0 none
    std::atomic<int> cache_delete_row_number{0};  // rows replayed since the cursor was last reset
    std::atomic<int> stopAfterReplay{0};     // 1: charging stops as soon as the replay is idle
    // 1 from the replay of a stored StartTransaction until its StopTransaction:
    // only that transaction's frames carry the placeholder id 1.
    std::atomic<int> replayInOfflineTransaction{0};
};

extern OfflineQueueState offlineQueueState;

