#include "busframe.h"

#include <cstring>
#include <zmq.h>

void BusFrame::store(const char *data, std::size_t size)
{
    frameSize = size;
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
    store(incoming, static_cast<std::size_t>(size));
    frameSize = static_cast<std::size_t>(size);  // zmq reports the full size of a cut frame
    return true;
}
