/*
 * Splits one OCPP-J text from the peer into type, unique id, action and payload and passes it on
 * by type: a CALL to the registered dispatcher, a CALLRESULT to the registered router, a CALLERROR
 * to the log and the offline replay. parseOcppJFrame drives this, while splitOcppJFrame does the
 * checks and fills the parts as far as they hold. The two function pointers are the state kept
 * here between texts. They start as null, so the setters belong before the first text.
 */
#include "ocppJFrameParser.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "callError.h"
#include "link/frameRedaction.h"
#include "json/jsonTokenizer.h"
#include "logging.h"
#include "stores/offlineReplayCursor.h"
#include "link/webSocketLinkState.h"

namespace {

// Atomic, so a setter may run on one thread while another parses.
std::atomic<CentralSystemCallDispatcher> centralSystemCallDispatcher{nullptr};
std::atomic<CallResultRouter> callResultRouter{nullptr};

// Index of the token after token i and everything inside it.
int nextSibling(const JsonToken *tokens, int count, int i)
{
    // Tokens come in text order, so whatever lies inside token i starts before its end. In
    // [2,"7",{"k":[1]}] the step from the object passes over k, the inner array and 1.
    int next = i + 1;
    while (next < count && tokens[next].start < tokens[i].end)
        next++;
    return next;
}

// Every token holds at least one byte of text, containers two.
size_t tokenRoomFor(size_t length)
{
    // The 7 bytes of [1,2,3] make 4 tokens and get room for 11. The added 8 keeps the room above
    // zero for an empty text.
    return length / 2 + 8;
}

}  // namespace

OcppJFrameCheck splitOcppJFrame(const char *text, size_t length, OcppJFrameParts &parts)
{
    std::vector<JsonToken> tokens(tokenRoomFor(length));
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    int count = jsonTokenize(&tokenizer, text, length, tokens.data(), static_cast<unsigned>(tokens.size()));
    if (count < 1)
        return FRAME_NOT_JSON;
    if (tokens[0].type != JSON_ARRAY)
        return FRAME_NOT_ARRAY;

    // One place more than a CALL needs, so that an extra element shows up in the exact counts
    // checked below.
    int element[5];
    int elements = 0;
    for (int i = 1; i < count && elements < 5; i = nextSibling(tokens.data(), count, i))
        element[elements++] = i;

    const JsonToken *type = elements > 0 ? &tokens[element[0]] : nullptr;
    // One unquoted character from 2 to 4: 5, 22 and "2" are all refused.
    if (!type || type->type != JSON_PRIMITIVE || type->end - type->start != 1 || text[type->start] < '2' ||
        text[type->start] > '4')
        return FRAME_BAD_TYPE;
    parts.messageType = text[type->start];

    const JsonToken *id = elements > 1 ? &tokens[element[1]] : nullptr;
    // An id may have 63 characters at most, which leaves a byte for the terminator.
    if (!id || id->type != JSON_STRING || id->end == id->start || id->end - id->start >= REQUEST_ID_TEXT)
        return FRAME_BAD_ID;
    jsonCopyToken(text, id, parts.uniqueId, sizeof parts.uniqueId);

    if (parts.messageType == '4')
        return FRAME_OK;
    if (parts.messageType == '2') {
        const JsonToken *action = elements > 2 ? &tokens[element[2]] : nullptr;
        if (!action || action->type != JSON_STRING || action->end == action->start)
            return FRAME_BAD_ACTION;
        const JsonToken *request = elements > 3 ? &tokens[element[3]] : nullptr;
        // The count is tested first, because request is null when the CALL has fewer than four
        // elements.
        if (elements != 4 || request->type != JSON_OBJECT)
            return FRAME_BAD_PAYLOAD;
        // A string token excludes its quotes, so one byte back and two more in length take them
        // in. The payload starts at the name itself: [2,"42","Reset",{}] gives Reset",{}.
        parts.action.assign(text + action->start - 1, action->end - action->start + 2);
        parts.payload.assign(text + action->start, request->end - action->start);
        return FRAME_OK;
    }
    const JsonToken *answer = elements > 2 ? &tokens[element[2]] : nullptr;
    if (elements != 3 || answer->type != JSON_OBJECT)
        return FRAME_BAD_PAYLOAD;
    parts.payload.assign(text + answer->start, answer->end - answer->start);
    return FRAME_OK;
}

void setCentralSystemCallDispatcher(CentralSystemCallDispatcher dispatcher)
{
    centralSystemCallDispatcher = dispatcher;
}

void setCallResultRouter(CallResultRouter router)
{
    callResultRouter = router;
}

void parseOcppJFrame(const char *text)
{
    if (!text)
        return;
    // Any text from the peer proves the link alive.
    webSocketLinkState.pingIdleSeconds = 0;

    // Counting stops one byte past the limit, which is enough to spot an overlong text. Such a
    // text is not split, so it has no id to answer.
    size_t length = strnlen(text, OCPPJ_TEXT_MAX + 1);
    OcppJFrameParts parts;
    OcppJFrameCheck check = length > OCPPJ_TEXT_MAX ? FRAME_NOT_JSON : splitOcppJFrame(text, length, parts);
    printf("CALL_TYPE : %c\nUID : %s\n", parts.messageType ? parts.messageType : '?', parts.uniqueId);

    if (check != FRAME_OK) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Malformed OCPP-J frame (check %d): %s\n", check,
                    redactSecrets(text).c_str());
        // A CALL whose id is known is told why; anything else cannot be answered.
        if (parts.messageType == '2' && parts.uniqueId[0])
            callErrorResponse(parts.uniqueId, "FormationViolation", "Malformed CALL frame");
        return;
    }

    if (parts.messageType == '2') {
        // Read once, so that the null test and the call use the same pointer.
        CentralSystemCallDispatcher dispatcher = centralSystemCallDispatcher;
        int result = dispatcher ? dispatcher(parts.action.c_str(), parts.payload.c_str(), parts.uniqueId)
                                : CALL_UNKNOWN_ACTION;
        // Only these two results are answered here. A handler such as updateFirmwareRequest sends
        // its own answer before it returns CALL_HANDLED.
        if (result == CALL_UNKNOWN_ACTION) {
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Unknown action %s, answered NotImplemented\n",
                        parts.action.c_str());
            callErrorResponse(parts.uniqueId, "NotImplemented", "Unknown action");
        } else if (result == CALL_MALFORMED) {
            callErrorResponse(parts.uniqueId, "FormationViolation", "Malformed request");
        }
    } else if (parts.messageType == '3') {
        CallResultRouter router = callResultRouter;
        if (router)
            router(parts.uniqueId, parts.payload.c_str());
        else
            logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CALLRESULT for %s without a router\n", parts.uniqueId);
    } else {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CALLERROR for %s: %s\n", parts.uniqueId,
                    redactSecrets(text).c_str());
        replayedFrameRefused(parts.uniqueId);
    }
    printf("\n");
}
