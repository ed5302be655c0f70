/*
 * Drains the sender's ring into a vector of strings, so a second call returns just newer frames.
 */
#include "queuedFrames.h"

#include "senderRingBuffer.h"

std::vector<std::string> takeQueuedFrames()
{
    std::vector<std::string> frames;
    static char frame[OUTGOING_FRAME_MAX + 1];
    uint8_t connectorId = 0;
    while (takeSenderRecord(frame, sizeof frame, &connectorId))
        frames.push_back(frame);
    return frames;
}
