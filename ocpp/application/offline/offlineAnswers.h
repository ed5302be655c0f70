// What the station answers itself while the central system cannot be
// reached: each frame that finds no connection gets the answer the central
// system would most likely give, so charging goes on, and the transaction
// frames among them are kept in the offline store for the replay.
#pragma once

#include <string>

// The parts of one CALL frame, each as written in the frame.
struct CallFrameParts {
    std::string uniqueId;  // without its quotes
    std::string action;    // without its quotes
    std::string payload;   // the request object
};

// Splits "[2,"<id>","<action>",{...}]"; false when the text is not such a CALL.
bool splitCallFrame(const char *frame, CallFrameParts &parts);

// The offline hook of the link: stores StartTransaction, StopTransaction and
// MeterValues, and feeds the local answer of the frame to the frame parser.
void offlineMessagegHandler(const char *frame);
