// StopTransaction: the frame that closes a transaction, with the last
// readings under StopTxnSampledData, and what its answer changes.
#pragma once

#include "meterSample.h"

// Builds StopTransaction ("idTag" only when not empty, cut to 20 characters;
// "transactionData" when any StopTxnSampledData flag is set) and resets the
// transaction's start flags. storeOffline: written to the offline store for
// the replay, and the power-loss record removed, instead of being queued.
void stopTransactionRequest(int transactionId, int meterStop, const char *timestamp, const char *reason,
                            const char *idTag, bool storeOffline, const MeterSample &sample,
                            const SampledMeasurands &measurands);

// Any answer ends the transaction: its id becomes -1 and its power-loss record goes.
void parseStopTransactionResponse(const char *payload);
