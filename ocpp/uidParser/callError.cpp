#include "callError.h"

#include <cstdio>

#include "logging.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"

void callErrorResponse(const char *uniqueId, const char *errorCode, const char *description)
{
    // The id is string content taken from the request, so it stays valid here.
    char frame[256];
    int length = snprintf(frame, sizeof frame, "[4,\"%s\",\"%s\",\"%s\",{}]", uniqueId, errorCode, description);
    if (length < 0 || static_cast<size_t>(length) >= sizeof frame) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "CALLERROR for %s does not fit\n", uniqueId);
        return;
    }
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "CALLERROR: %s\n", frame);
    enqueueOutgoingMessage(frame, static_cast<uint8_t>(connectorState.ownConnectorId));
}
