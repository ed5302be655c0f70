// One text from the central system through the frame parser, the request
// dispatcher and the answer routing. Every request slot waits for an answer
// whose unique id is the slot's number, so a CALLRESULT "0" to "10" reaches
// each answer parser.
#include <cstring>
#include <string>

#include "startup/layerHooks.h"
#include "link/frameRedaction.h"
#include "fuzzStation.h"
#include "link/webSocketSession.h"
#include "ocppJFrameParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetFuzzStation();
    connectLayers();
    clearRequestIdSlots();
    for (int slot = 0; slot < REQUEST_ID_SLOT_COUNT; slot++)
        rememberRequestId(static_cast<RequestIdSlot>(slot), std::to_string(slot).c_str());
    std::string text = fuzzText(data, size);
    redactSecrets(text.c_str());
    isTransactionFrame(text.c_str());
    parseOcppJFrame(text.c_str());
    return 0;
}
