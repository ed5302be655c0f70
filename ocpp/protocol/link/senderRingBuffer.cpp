/*
 * Queues outgoing frames as length-prefixed records in a fixed ring of bytes under one lock.
 * enqueueOutgoingMessage appends a record and wakes the thread blocked in waitForSenderRecord;
 * takeSenderRecord then removes one record, while drainSenderRing removes them all when a session
 * starts. A flag of 1 at the read position is the only sign that a record waits, so bytes are
 * zeroed as they are taken.
 */
#include "link/senderRingBuffer.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "logging.h"

namespace {

uint8_t ringStorage[SENDER_RING_SIZE];
std::mutex ringLock;
std::condition_variable recordQueued;  // waited on with ringLock

// Leaves used alone: enqueueOutgoingMessage checks the room first and adds the whole record to
// used afterwards.
void putByte(uint8_t value)
{
    senderRingBuffer.storage[senderRingBuffer.writeIndex] = value;
    senderRingBuffer.writeIndex = static_cast<int16_t>((senderRingBuffer.writeIndex + 1) % senderRingBuffer.size);
}

// Takes one byte, leaving zero behind so a stale ready flag is never seen.
uint8_t takeByte()
{
    uint8_t value = senderRingBuffer.storage[senderRingBuffer.readIndex];
    senderRingBuffer.storage[senderRingBuffer.readIndex] = 0;
    senderRingBuffer.readIndex = static_cast<int16_t>((senderRingBuffer.readIndex + 1) % senderRingBuffer.size);
    if (senderRingBuffer.used > 0)
        senderRingBuffer.used--;
    return value;
}

void clearRingLocked()
{
    memset(senderRingBuffer.storage, 0, SENDER_RING_SIZE);
    senderRingBuffer.used = 0;
    senderRingBuffer.writeIndex = 0;
    senderRingBuffer.readIndex = 0;
    senderRingBuffer.recordStart = 0;
}

// Caller holds ringLock and has seen the ready flag at readIndex. The whole
// record is taken; its text is cut to destSize - 1 bytes and terminated.
size_t takeRecordLocked(char *dest, size_t destSize, uint8_t *connectorId)
{
    takeByte();
    *connectorId = takeByte();
    // Low byte first: a length of 300 is stored as 44 and 1, read back as 44 + 256.
    size_t length = takeByte();
    length |= static_cast<size_t>(takeByte()) << 8;
    size_t kept = 0;
    // Bytes that do not fit dest are still taken, so readIndex ends on the next record's flag.
    for (size_t i = 0; i < length; i++) {
        char byte = static_cast<char>(takeByte());
        if (kept + 1 < destSize)
            dest[kept++] = byte;
    }
    dest[kept] = '\0';
    return kept;
}

}  // namespace

SenderRingBuffer senderRingBuffer = {ringStorage, SENDER_RING_SIZE, 0, 0, 0, 0};

void initializeSenderRingBuffer()
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "initializeSenderRingBuffer\n");
    std::lock_guard<std::mutex> hold(ringLock);
    clearRingLocked();
}

int enqueueOutgoingMessage(const char *frame, uint8_t connectorId)
{
    // The scan stops one byte past the limit, enough to tell that a frame is too long.
    size_t length = strnlen(frame, OUTGOING_FRAME_MAX + 1);
    std::lock_guard<std::mutex> hold(ringLock);
    if (length > OUTGOING_FRAME_MAX) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Outgoing frame of more than %d bytes dropped: %.120s\n",
                    OUTGOING_FRAME_MAX, frame);
        return -1;
    }
    // With 29000 bytes used, a frame of 996 bytes just fits with its 4 header bytes; one of 997 is
    // dropped.
    if (senderRingBuffer.size - senderRingBuffer.used < static_cast<int>(SENDER_RECORD_HEADER + length)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Outgoing queue full (%d bytes used), frame of %zu bytes dropped: %.120s\n",
                    senderRingBuffer.used, length, frame);
        return -1;
    }
    senderRingBuffer.recordStart = senderRingBuffer.writeIndex;
    // The flag stays 0 until the text is in place; recordStart remembers where to set it to 1.
    putByte(0);
    putByte(connectorId);
    putByte(static_cast<uint8_t>(length & 0xff));
    putByte(static_cast<uint8_t>(length >> 8));
    for (size_t i = 0; i < length; i++)
        putByte(static_cast<uint8_t>(frame[i]));
    senderRingBuffer.used = static_cast<int16_t>(senderRingBuffer.used + SENDER_RECORD_HEADER + length);
    senderRingBuffer.storage[senderRingBuffer.recordStart] = 1;
    recordQueued.notify_one();
    return 0;
}

int takeSenderRecord(char *dest, size_t destSize, uint8_t *connectorId)
{
    std::lock_guard<std::mutex> hold(ringLock);
    if (destSize == 0 || senderRingBuffer.storage[senderRingBuffer.readIndex] != 1)
        return 0;
    takeRecordLocked(dest, destSize, connectorId);
    return 1;
}

void waitForSenderRecord()
{
    std::unique_lock<std::mutex> hold(ringLock);
    // The condition covers a record queued before the wait began as well as a wake-up without one.
    recordQueued.wait(hold, [] { return senderRingBuffer.storage[senderRingBuffer.readIndex] == 1; });
}

std::vector<OutgoingFrame> drainSenderRing()
{
    std::vector<OutgoingFrame> frames;
    std::lock_guard<std::mutex> hold(ringLock);
    while (senderRingBuffer.storage[senderRingBuffer.readIndex] == 1) {
        // One static buffer serves whichever thread calls, because ringLock is held throughout the
        // loop.
        static char text[OUTGOING_FRAME_MAX + 1];
        OutgoingFrame frame;
        size_t length = takeRecordLocked(text, sizeof text, &frame.connectorId);
        frame.text.assign(text, length);
        frames.push_back(std::move(frame));
    }
    clearRingLocked();
    return frames;
}
