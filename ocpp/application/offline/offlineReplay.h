// The replay of the offline store once the central system is back: one
// stored frame per step, in the order stored, each waiting for its answer.
#pragma once

#include <string>

// One replay step (the supervisor calls it every 2 s while rows remain).
void replayOfflineCache();

// Sends the stored CALL again; false when the text is no frame to replay.
bool parseStoredFrame(int rowId, const std::string &text);

// The stored frame with transactionId 1 replaced by the central system's id
// for a transaction started offline; the frame unchanged otherwise.
std::string withOfflineTransactionId(const std::string &frame, int offlineTxnId);
// The transactionData array of a stored StopTransaction payload, whole; empty
// when there is none or it does not end.
std::string storedTransactionData(const std::string &payload);
