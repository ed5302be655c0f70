/*
 * Answers a CALL frame that found no connection as if the reply had come over the link.
 * offlineMessagegHandler splits the frame, turns away replayed ones, stores the transaction frames
 * and then picks an answer by action. The answer is built as a result frame with the request's own
 * unique id and goes through parseOcppJFrame. Authorize alone takes a longer path through the
 * offline rules, and may end in bus messages instead of a frame.
 */
#include "offline/offlineAnswers.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "bus/busOutbound.h"
#include "json/jsonTokenizer.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "offline/offlineAuthorize.h"
#include "records/records.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineReplayCursor.h"

namespace {

enum { AUTHORIZE_TOKENS = 128, OFFLINE_IDTAG_MAX = 63 };

// The end offset is one past the last character: start 4 and end 7 give three characters.
std::string tokenText(const char *text, const JsonToken &token)
{
    return std::string(text + token.start, static_cast<size_t>(token.end - token.start));
}

// The answer is spliced in as raw JSON, so it must be a complete value. Id 17 with the answer {}
// becomes [3,"17",{}], where 3 marks a CALLRESULT.
void feedLocalAnswer(const std::string &uniqueId, const char *answer)
{
    std::string frame = "[3,\"" + uniqueId + "\"," + answer + "]";
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s\n", frame.c_str());
    parseOcppJFrame(frame.c_str());
}

std::string readIdTag(const std::string &payload)
{
    JsonToken tokens[AUTHORIZE_TOKENS];
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, payload.c_str(), payload.size(), tokens, AUTHORIZE_TOKENS);
    // A payload that cannot be tokenized gives -1 here, the same as a missing idTag, and both
    // return an empty string.
    int value = count > 0 ? jsonFindLastValue(payload.c_str(), tokens, count, "idTag") : -1;
    if (value < 0 || tokens[value].type != JSON_STRING)
        return std::string();
    std::string idTag = tokenText(payload.c_str(), tokens[value]).substr(0, OFFLINE_IDTAG_MAX);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- idTag: %s\n", idTag.c_str());
    return idTag;
}

// Without any offline rule the board and the display are told that the card
// cannot be checked now, unless a transaction of this card is still running.
void reportNoConnection()
{
    bool tell;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // All the facts are read under one lock so that they belong together, and the bus messages
        // go out after its release. The last condition is false only when a fault stands while a
        // transaction runs: faultState 4 with transactionStarted 1 stays silent.
        tell = webSocketLinkState.ws_established == 0 && transactionState.authorize_flag != 1 &&
               (connectorState.faultState == 0 || transactionState.transactionStarted != 1);
    }
    if (!tell)
        return;
    uart_message(BUS_LED_MODE, 11);
    uart_message(BUS_RFID_AUTHENTICATION, 3);
}

void answerAuthorize(const CallFrameParts &parts)
{
    // The rules are read anew for each Authorize, so a changed setting counts from the next card
    // on.
    switch (decideOfflineAuthorize(readIdTag(parts.payload), readOfflineAuthorizeRules())) {
    case OFFLINE_AUTHORIZE_ACCEPTED:
        feedLocalAnswer(parts.uniqueId, "{\"idTagInfo\":{\"status\":\"Accepted\"}}");
        break;
    case OFFLINE_AUTHORIZE_INVALID:
        feedLocalAnswer(parts.uniqueId, "{\"idTagInfo\":{\"status\":\"Invalid\"}}");
        break;
    case OFFLINE_AUTHORIZE_NO_RULE:
        reportNoConnection();
        break;
    }
}

}  // namespace

bool splitCallFrame(const char *frame, CallFrameParts &parts)
{
    size_t length = strlen(frame);
    // Each JSON value takes at least two characters, counting its comma or bracket, so half the
    // length is enough and the 8 covers short texts. A frame of 40 characters gets 28 tokens.
    std::vector<JsonToken> tokens(length / 2 + 8);
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, frame, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    // Tokens come in document order, parent first, so 0 is the array and 1 to 4 are its elements.
    // The count is tested first because the later conditions read those tokens. Size 4 also keeps
    // out a CALLRESULT, which has three elements.
    if (count < 5 || tokens[0].type != JSON_ARRAY || tokens[0].size != 4 || tokens[1].type != JSON_PRIMITIVE ||
        tokenText(frame, tokens[1]) != "2" || tokens[2].type != JSON_STRING || tokens[3].type != JSON_STRING ||
        tokens[4].type != JSON_OBJECT)
        return false;
    parts.uniqueId = tokenText(frame, tokens[2]);
    parts.action = tokenText(frame, tokens[3]);
    parts.payload = tokenText(frame, tokens[4]);
    return true;
}

void offlineMessagegHandler(const char *frame)
{
    CallFrameParts parts;
    if (!splitCallFrame(frame, parts)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Unkown message type\n");
        return;
    }
    printf("CALL_TYPE : 2\nUID : %s\n", parts.uniqueId.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CMD: \"%s\"\n", parts.action.c_str());
    // Storing a replayed frame would add a second row for the same message, and a local answer
    // could pass for the central system's.
    if (isReplayedFrame(parts.uniqueId)) {
        // Still in its row: the next replay sends it again.
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "replayed frame %s not sent, kept in its row\n",
                    parts.uniqueId.c_str());
        return;
    }
    const std::string &action = parts.action;
    // Stored before the answer is fed, so the answer never runs ahead of the store.
    if (action == "StartTransaction" || action == "StopTransaction" || action == "MeterValues")
        insertOfflineMessage(frame);
    // The transactionId 1 given to StartTransaction is a placeholder; frames stored afterwards
    // carry it until the replay puts in the central system's id. Heartbeat gets neither an answer
    // nor a warning.
    if (action == "Authorize")
        answerAuthorize(parts);
    else if (action == "StartTransaction")
        feedLocalAnswer(parts.uniqueId, "{\"status\":\"Accepted\",\"transactionId\":1}");
    else if (action == "StopTransaction")
        feedLocalAnswer(parts.uniqueId, "{\"status\":\"Accepted\"}");
    else if (action == "MeterValues" || action == "StatusNotification" || action == "DiagnosticsStatusNotification" ||
             action == "FirmwareStatusNotification")
        feedLocalAnswer(parts.uniqueId, "{}");
    else if (action != "Heartbeat")
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Unkown message type\n");
}
