// The outgoing frame queue between every frame builder and the sender thread:
// a byte ring of records (ready flag, connector id, 16-bit little-endian
// length, frame text). ringLock guards every field and byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    SENDER_RING_SIZE = 30000,
    SENDER_RECORD_HEADER = 4,
    // The WebSocket send slot holds 10000 bytes: one limit from builder to socket.
    OUTGOING_FRAME_MAX = 9999
};

struct SenderRingBuffer {
    uint8_t *storage;
    int16_t size;
    int16_t used;
    int16_t writeIndex;
    int16_t readIndex;
    int16_t recordStart;
};

extern SenderRingBuffer senderRingBuffer;

// Empties the ring: every byte zero, all indexes 0.
void initializeSenderRingBuffer();

// Connectors 2 to 5 are a connector group's slaves, which the station does
// not serve: their records are dropped, never sent to the central system.
inline bool isSlaveConnector(int connectorId)
{
    return connectorId >= 2 && connectorId <= 5;
}

// Appends one record; 0 when queued, -1 when the frame is too long or the ring
// is full (logged, the frame is dropped).
int enqueueOutgoingMessage(const char *frame, uint8_t connectorId);

// Takes the record at the read position when it is complete, testing and
// taking under one hold of the lock. Copies its text (terminated) into dest
// of destSize bytes and returns 1; 0 when no complete record waits.
int takeSenderRecord(char *dest, size_t destSize, uint8_t *connectorId);

// Blocks until a complete record waits at the read position; returns at once
// when one already does. Queuing a record wakes the waiter.
void waitForSenderRecord();

struct OutgoingFrame {
    std::string text;
    uint8_t connectorId;
};

// Takes every waiting record out of the ring, in order, leaving it empty.
std::vector<OutgoingFrame> drainSenderRing();
