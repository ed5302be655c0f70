/*
 * Rebuilds a StopTransaction from stored values and queues it under a new prefix. The fixed
 * members go through the JSON writer, while the stored transactionData is already JSON text and is
 * spliced into the finished object. On the way the flags of the ended transaction are reset.
 */
#include "replayedStopTransaction.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "stores/offlineQueueState.h"

namespace {
enum { STOP_PAYLOAD = 4096 };
}

int replayedStopTransactionRequest(int transactionId, int meterStop, const char *timestamp, const char *reason,
                                   const char *idTag, const std::string &transactionData)
{
    char prefix[FRAME_PREFIX_MAX];
    prepareCPInitiatedMessageFirstPart("StopTransaction", prefix, sizeof prefix, SLOT_REPLAYED_STOP_TRANSACTION);
    char payload[STOP_PAYLOAD];
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 1);
    jwAddInt("transactionId", transactionId);
    jwAddInt("meterStop", meterStop);
    jwAddString("timestamp", timestamp);
    jwAddString("reason", reason);
    // An empty idTag is left out instead of being sent as an empty member.
    if (idTag[0])
        jwAddString("idTag", idTag);
    // Closing the document also frees the writer for the next one; the stored
    // transactionData goes in before the object's last brace.
    int result = jwClose();
    offlineQueueState.stopAfterReplay = 0;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remoteStarted = 0;
        transactionState.freeModeTransaction = 0;
        transactionState.total_offline_energy = 0;
        transactionState.resumedTransaction = 0;
    }
    std::string body = payload;
    // The last brace closes the whole object, so text put before it becomes one more member:
    // {"reason": "Local"} gains a comma and transactionData ahead of its brace.
    size_t brace = body.rfind('}');
    if (result != 0 || brace == std::string::npos) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "replayed StopTransaction not sent: payload not written\n");
        return -1;
    }
    if (!transactionData.empty())
        body.insert(brace, ",\n \"transactionData\": " + transactionData + "\n");
    // Sized at run time because the stored transactionData can outgrow the fixed payload buffer.
    std::vector<char> frame(sizeof prefix + body.size() + 2);
    snprintf(frame.data(), frame.size(), "%s", prefix);
    return finishOutgoingFrame(__func__, frame.data(), frame.size(), body.c_str(), 0, ownConnectorId());
}
