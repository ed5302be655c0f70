/*
 * Works through the stored rows, one per call of replayOfflineCache, and resets the queue when
 * they are used up. A row passes through parseStoredFrame to resendStoredMessage, which marks it
 * sent and either queues the stored frame or has a StopTransaction built anew. replayRowInFlight
 * holds the next row back until the current one is done. Rows keep their order because MeterValues
 * and StopTransaction of an offline transaction need the id that belongs to the StartTransaction
 * before them.
 */
#include "offline/offlineReplay.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "frames/framePrefix.h"
#include "json/jsonTokenizer.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "offline/offlineAnswers.h"
#include "records/records.h"
#include "replayedStopTransaction.h"
#include "requestIdSlots.h"
#include "stateFiles/cacheSizeFile.h"
#include "stateFiles/offlineStartTxnIdFile.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"
#include "stores/offlineReplayCursor.h"

namespace {

enum { STOP_MEMBER_TEXT = 127 };

// The list is sized generously, so count, not list.size(), tells how many entries are valid; below
// 1 there are none to use.
struct Tokens {
    std::vector<JsonToken> list;
    int count = 0;
};

// The tokens hold offsets into the text, not copies, so later calls must be given the same text.
Tokens tokenize(const std::string &text)
{
    Tokens tokens;
    tokens.list.resize(text.size() / 2 + 8);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    tokens.count = jsonTokenize(&tokenizer, text.c_str(), text.size(), tokens.list.data(),
                                static_cast<unsigned>(tokens.list.size()));
    return tokens;
}

// The value token of a top-level member of the object in tokens[0]; -1 when absent.
int memberValue(const std::string &text, const Tokens &tokens, const char *key)
{
    if (tokens.count < 1 || tokens.list[0].type != JSON_OBJECT)
        return -1;
    // At the start of each round index stands on a key and index + 1 on its value; the loop
    // condition keeps both inside the valid tokens.
    int index = 1;
    for (int member = 0; member < tokens.list[0].size && index + 1 < tokens.count; member++) {
        // As with strcmp, 0 means equal.
        if (jsonKeyEquals(text.c_str(), &tokens.list[index], key) == 0)
            return index + 1;
        // Skip the key and its value with everything inside the value.
        int end = tokens.list[index + 1].end;
        // Nested keys are passed over, so they cannot match. In {"a":{"b":1},"c":2} the key a is
        // token 1 and its value token 2; tokens 3 and 4 start before the value's end, so index
        // stops at 5, the key c.
        index += 2;
        while (index < tokens.count && tokens.list[index].start < end)
            index++;
    }
    return -1;
}

// An absent member and an empty one both give an empty string, which atoi in the callers turns
// into 0. A string comes without its quotes.
std::string memberText(const std::string &text, const Tokens &tokens, const char *key, size_t max = std::string::npos)
{
    int value = memberValue(text, tokens, key);
    if (value < 0)
        return std::string();
    const JsonToken &token = tokens.list[value];
    return text.substr(token.start, token.end - token.start).substr(0, max);
}

// Id 1 alone does not prove a placeholder, since the central system may give out 1 itself; the
// mark must be set as well.
bool inOfflineTransaction(int transactionId)
{
    return transactionId == 1 && offlineQueueState.replayInOfflineTransaction == 1;
}

void queueAgain(const std::string &frame)
{
    enqueueOutgoingMessage(frame.c_str(), static_cast<uint8_t>(ownConnectorId()));
}

// False means that nothing was sent: the action is not one of the three, or the StopTransaction
// could not be built. The caller then drops the row.
bool resendStoredMessage(int rowId, const CallFrameParts &parts, const std::string &frame)
{
    if (parts.action == "StartTransaction") {
        // The mark, the request id and the row are all noted before the frame is queued. Another
        // thread sends it, so the answer could otherwise arrive before there is anything to match
        // it with.
        offlineQueueState.replayedStartAwaitingAnswer = 1;
        rememberRequestId(SLOT_REPLAYED_START_TRANSACTION, parts.uniqueId.c_str());
        markReplayedRowSent(rowId, parts.uniqueId);
        queueAgain(frame);
        return true;
    }
    if (parts.action == "MeterValues") {
        rememberRequestId(SLOT_REPLAYED_METER_VALUES, parts.uniqueId.c_str());
        markReplayedRowSent(rowId, parts.uniqueId);
        // The unique id stays as stored, so the one remembered above still fits the rebuilt frame.
        queueAgain(withOfflineTransactionId(frame, offlineQueueState.offlineTxnId));
        return true;
    }
    if (parts.action == "StopTransaction") {
        Tokens tokens = tokenize(parts.payload);
        int transactionId = atoi(memberText(parts.payload, tokens, "transactionId").c_str());
        // A missing transactionId reads as 0 and is never taken for the placeholder.
        if (inOfflineTransaction(transactionId))
            transactionId = offlineQueueState.offlineTxnId;
        std::string data = storedTransactionData(parts.payload);
        printf("offline_stop_tran_transaction_data %s \n", data.c_str());
        // The fresh id is known only once the builder made it.
        markReplayedRowSent(rowId, std::string());
        // This frame is built again from its stored members under a fresh unique id, unlike the
        // other two, which leave with their stored id. Timestamp, reason and idTag are cut to 127
        // characters each; the transaction data is passed whole.
        int result = replayedStopTransactionRequest(
            transactionId, atoi(memberText(parts.payload, tokens, "meterStop").c_str()),
            memberText(parts.payload, tokens, "timestamp", STOP_MEMBER_TEXT).c_str(),
            memberText(parts.payload, tokens, "reason", STOP_MEMBER_TEXT).c_str(),
            memberText(parts.payload, tokens, "idTag", STOP_MEMBER_TEXT).c_str(), data);
        if (result != 0)
            return false;
        char uniqueId[REQUEST_ID_TEXT];
        // Completes the mark set above with an empty id, now that the builder has chosen one.
        noteReplayedFrameId(copyLatestRequestId(SLOT_REPLAYED_STOP_TRANSACTION, uniqueId, sizeof uniqueId));
        return true;
    }
    return false;
}

void dropRow(int rowId, const char *why)
{
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "stored row %d skipped: %s\n", rowId, why);
    // Marks the row as sent and answers it at once, without any frame leaving. It takes the usual
    // way out, and the replay does not meet the same row again at each step.
    markReplayedRowSent(rowId, std::string());
    replayedRowAnswered();
}

}  // namespace

std::string withOfflineTransactionId(const std::string &frame, int offlineTxnId)
{
    CallFrameParts parts;
    if (!splitCallFrame(frame.c_str(), parts))
        return frame;
    Tokens tokens = tokenize(parts.payload);
    int value = memberValue(parts.payload, tokens, "transactionId");
    // A frame without a transactionId is legitimate, as the member is optional in MeterValues, and
    // goes out as stored.
    if (value < 0)
        return frame;
    const JsonToken &token = tokens.list[value];
    if (!inOfflineTransaction(atoi(parts.payload.substr(token.start, token.end - token.start).c_str()))) {
        printf("inside else ttransid != 1\n");
        return frame;
    }
    printf("inside if transid = 1\n");
    // Token offsets count from the payload, so its place in the frame is added; the search runs
    // from the back because the payload is the last element. In
    // [2,"7","MeterValues",{"connectorId":1,"transactionId":1}] the payload starts at 21 and the
    // id at 33 within it, so character 54 is replaced.
    size_t payloadStart = frame.rfind(parts.payload);
    std::string rebuilt = frame;
    rebuilt.replace(payloadStart + token.start, token.end - token.start, std::to_string(offlineTxnId));
    return rebuilt;
}

std::string storedTransactionData(const std::string &payload)
{
    Tokens tokens = tokenize(payload);
    int value = memberValue(payload, tokens, "transactionData");
    if (value < 0 || tokens.list[value].type != JSON_ARRAY)
        return std::string();
    return payload.substr(tokens.list[value].start, tokens.list[value].end - tokens.list[value].start);
}

// Also false when the frame is a valid CALL that resendStoredMessage could not send, so such rows
// are dropped too.
bool parseStoredFrame(int rowId, const std::string &text)
{
    if (text.empty())
        return false;
    CallFrameParts parts;
    if (!splitCallFrame(text.c_str(), parts))
        return false;
    printf("CALL_TYPE : 2\nUID : %s\n", parts.uniqueId.c_str());
    webSocketLinkState.pingIdleSeconds = 0;
    return resendStoredMessage(rowId, parts, text);
}

void replayOfflineCache()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // An open link is not enough: OCPP lets the station send its other requests only after the
        // BootNotification was accepted.
        if (!webSocketLinkState.ws_established || !bootHeartbeatState.bootAccepted)
            return;
    }
    // A row leaves only once answered; until then nothing else is sent.
    if (offlineQueueState.replayRowInFlight != 0)
        return;
    OfflineQueueState &q = offlineQueueState;
    // Copied once, so that the log, the read and a drop all speak of the same row.
    int row = q.cache_row_number;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "cache_row_number: %d,cache_delete_row_number: %d cache_last_row_id: %d\n",
                row, q.cache_delete_row_number.load(), q.cache_last_row_id.load());
    // With cache_last_row_id 3, rows 1 to 3 are sent here; a cache_row_number of 4 falls through
    // to the reset below.
    if (row <= q.cache_last_row_id) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "inside if cache_row_number = %d, cache_last_row_id = %d \n", row,
                    q.cache_last_row_id.load());
        std::string text;
        if (!readOfflineMessage(row, text))
            dropRow(row, "no such row");
        else if (!parseStoredFrame(row, text))
            dropRow(row, "not a frame to replay");
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "inside else if cache_row_number = %d, cache_last_row_id = %d \n", row,
                q.cache_last_row_id.load());
    // Numbering starts again at row 1. The size file is written along with the state in memory, so
    // a restart does not find the old count.
    q.cache_row_number = 1;
    q.cache_delete_row_number = 0;
    q.cache_empty_flag = 1;
    q.replayIdle = 1;
    writeCacheSize(0, 1);
    // Every frame stored with the placeholder id has left: a transaction
    // started offline and stopped online leaves no stored StopTransaction to
    // end its mark, which would give its id to a later transaction's id 1.
    if (q.replayInOfflineTransaction.exchange(0))
        removeOfflineStartTxnIdFile();
}
