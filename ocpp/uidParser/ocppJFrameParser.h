// One parser for every OCPP-J text that reaches the charge point: it checks
// the frame's shape, hands a CALL to the request dispatcher and a CALLRESULT
// to the answer router, both registered at start-up so that the parser knows
// no action, and answers a malformed or unknown CALL with a CALLERROR.
#pragma once

#include <cstddef>
#include <string>

#include "link/webSocketSession.h"
#include "requestIdSlots.h"

enum { OCPPJ_TEXT_MAX = RECEIVED_TEXT_MAX };

// The parts of one received text; each parse keeps its own copy.
struct OcppJFrameParts {
    char messageType = 0;                // '2' CALL, '3' CALLRESULT, '4' CALLERROR
    char uniqueId[REQUEST_ID_TEXT] = {};
    std::string action;                  // CALL only, with its two double quotes: "\"Reset\""
    // CALL: the action name without its opening quote, its closing quote, the
    // comma and the request object; CALLRESULT: the answer object.
    std::string payload;
};

enum OcppJFrameCheck {
    FRAME_OK = 0,
    FRAME_NOT_JSON,       // the tokenizer refused the text
    FRAME_NOT_ARRAY,
    FRAME_BAD_TYPE,       // the first element is not 2, 3 or 4
    FRAME_BAD_ID,         // no unique id text, or one longer than a slot holds
    FRAME_BAD_ACTION,     // a CALL without an action text
    FRAME_BAD_PAYLOAD,    // the payload is not an object, or elements are missing or extra
};

// Splits text[0 .. length) into parts. The unique id is filled as soon as it
// is known, so a malformed CALL can still be answered.
OcppJFrameCheck splitOcppJFrame(const char *text, size_t length, OcppJFrameParts &parts);

// Results of a request dispatcher.
enum CentralSystemCallResult { CALL_HANDLED = 0, CALL_UNKNOWN_ACTION = -1, CALL_MALFORMED = -2 };
using CentralSystemCallDispatcher = int (*)(const char *action, const char *payload, const char *uniqueId);

// The dispatcher of central-system requests; without one every CALL is
// answered NotImplemented.
void setCentralSystemCallDispatcher(CentralSystemCallDispatcher dispatcher);

// The router of CALLRESULTs (unique id, answer object); without one an
// answer is only logged.
using CallResultRouter = void (*)(const char *uniqueId, const char *payload);
void setCallResultRouter(CallResultRouter router);

// Parses one complete OCPP-J text and hands it on.
void parseOcppJFrame(const char *text);
