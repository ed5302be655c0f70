/*
 * Builds outgoing frames in place: a prefix goes into the caller's buffer, the payload and closing
 * bracket are appended, and the result is queued. The prefix has to be written first, because
 * completeFrame finds the place to append with strlen. A writer error or lack of room ends the
 * path with -1 before the queue is reached.
 */
#include "frames/framePrefix.h"

#include <cstdio>
#include <cstring>

#include "json/jsonWriter.h"
#include "logging.h"
#include "frames/ocppTime.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"

void prepareCPInitiatedMessageFirstPart(const char *action, char *frame, size_t frameSize, RequestIdSlot slot,
                                        char *uniqueId)
{
    char id[REQUEST_ID_TEXT];
    generateMessageUuid(id);
    // The id is remembered before the frame is queued, so an answer cannot arrive ahead of its
    // entry. NO_REQUEST_ID_SLOT equals the slot count and names no list, so it is kept away from
    // rememberRequestId.
    if (slot != NO_REQUEST_ID_SLOT)
        rememberRequestId(slot, id);
    if (uniqueId)
        snprintf(uniqueId, REQUEST_ID_TEXT, "%s", id);
    snprintf(frame, frameSize, "[2,\"%s\",\"%s\",", id, action);
}

void prepareServerInitiatedMessageFirstPart(const char *uniqueId, char *frame, size_t frameSize)
{
    snprintf(frame, frameSize, "[3,\"%s\",", uniqueId);
    printf("DBG:%s()@%d: Response first part : %s\n", __func__, __LINE__, frame);
}

int completeFrame(const char *builder, char *frame, size_t frameSize, const char *payload, int writerResult)
{
    if (writerResult != JWRITE_OK) {
        printf("ERR:%s()@%d: Error: %s at function call %d\n", builder, __LINE__, jwErrorText(writerResult),
               jwErrorCallIndex());
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: payload not sent: %s at function call %d\n", builder,
                    jwErrorText(writerResult), jwErrorCallIndex());
        return -1;
    }
    size_t prefixLength = strlen(frame);
    size_t payloadLength = strlen(payload);
    // The 2 covers the bracket and the terminating zero: a prefix of 30 and a payload of 20 just
    // fit in 52 bytes.
    if (prefixLength + payloadLength + 2 > frameSize) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: frame of %zu bytes does not fit, not sent\n", builder,
                    prefixLength + payloadLength + 1);
        return -1;
    }
    memcpy(frame + prefixLength, payload, payloadLength);
    frame[prefixLength + payloadLength] = ']';
    frame[prefixLength + payloadLength + 1] = '\0';
    return 0;
}

int finishOutgoingFrame(const char *builder, char *frame, size_t frameSize, const char *payload, int writerResult,
                        int connectorId)
{
    if (completeFrame(builder, frame, frameSize, payload, writerResult) != 0)
        return -1;
    return enqueueOutgoingMessage(frame, static_cast<uint8_t>(connectorId));
}

// Takes stateLock, so neither this nor sendStatusOnlyRequest may be called with it held.
int ownConnectorId()
{
    std::lock_guard<std::mutex> hold(stateLock);
    return connectorState.ownConnectorId;
}

std::string cutToOcppLength(const std::string &text, size_t maxLength)
{
    if (text.size() <= maxLength)
        return text;
    // text[length] is the first byte dropped. While it is a continuation byte the cut would split
    // a character, so it moves back: with a limit of 20 and a two-byte character at bytes 19 and
    // 20, 19 bytes are kept.
    size_t length = maxLength;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        length--;
    return text.substr(0, length);
}

int sendStatusOnlyRequest(const char *builder, const char *action, RequestIdSlot slot, const char *status)
{
    enum { STATUS_PAYLOAD = 1024 };
    char frame[STATUS_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[STATUS_PAYLOAD];
    prepareCPInitiatedMessageFirstPart(action, frame, sizeof frame, slot);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddString("status", status);
    int result = jwClose();
    return finishOutgoingFrame(builder, frame, sizeof frame, payload, result, ownConnectorId());
}
