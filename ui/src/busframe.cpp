/*
 * Receives frames from a ZeroMQ socket into a fixed buffer and parses them as JSON, keeping the
 * sent size so that a cut frame can be told from a whole one.
 */
#include "busframe.h"

#include <cstring>
#include <zmq.h>

#include "logging.h"

void *busContext()
{
    static void *const context = zmq_ctx_new();
    return context;
}

void BusFrame::store(const char *data, std::size_t size)
{
    frameSize = size;
    // One byte is left for the NUL: a frame of 3000 bytes keeps 2047 in text while frameSize stays
    // 3000, which makes wasCut() true.
    const std::size_t kept = size < bufferSize - 1 ? size : bufferSize - 1;
    std::memcpy(text, data, kept);
    text[kept] = '\0';
    document = QJsonDocument::fromJson(QByteArray(text));
    message = document.object();
    const QJsonValue typeValue = message.value("type");
    type = typeValue.isString() ? typeValue.toString() : QString();
}

bool BusFrame::receive(void *socket)
{
    char incoming[bufferSize];
    const int size = zmq_recv(socket, incoming, bufferSize - 1, 0);
    if (size < 0)
        return false;
    // zmq reports the full size of a frame it cut: store() keeps that to drop the frame.
    store(incoming, static_cast<std::size_t>(size));
    return true;
}

bool BusFrame::dropIfCut() const
{
    if (!wasCut())
        return false;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Dropped message of %zu bytes: longer than %zu\n", frameSize,
                bufferSize - 1);
    return true;
}
