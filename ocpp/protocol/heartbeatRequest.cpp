/*
 * Builds a Heartbeat CALL in a stack buffer, with {} as its fixed payload.
 */
#include "heartbeatRequest.h"

#include "frames/framePrefix.h"

void heartbeatRequest()
{
    char frame[FRAME_PREFIX_MAX + 4];
    prepareCPInitiatedMessageFirstPart("Heartbeat", frame, sizeof frame, SLOT_HEARTBEAT);
    finishOutgoingFrame(__func__, frame, sizeof frame, "{}", 0, ownConnectorId());
}
