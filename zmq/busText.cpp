#include "busText.h"

#include "logging.h"

#include <zmq.h>

#include <cstdlib>
#include <cstring>

char *s_recv_text(void *socket)
{
    char buffer[BUS_TEXT_MAX + 1];
    int size = zmq_recv(socket, buffer, BUS_TEXT_MAX, 0);
    if (size < 0)
        return nullptr;
    if (size > BUS_TEXT_MAX)
        size = BUS_TEXT_MAX;
    buffer[size] = '\0';
    return strdup(buffer);
}

char *s_recv_whole_text(void *socket, size_t limit)
{
    zmq_msg_t message;
    zmq_msg_init(&message);
    if (zmq_msg_recv(&message, socket, 0) < 0) {
        zmq_msg_close(&message);
        return nullptr;
    }
    size_t size = zmq_msg_size(&message);
    char *text = nullptr;
    if (size > limit)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "frame of %zu bytes is longer than %zu, dropped\n", size, limit);
    else if ((text = static_cast<char *>(malloc(size + 1)))) {
        memcpy(text, zmq_msg_data(&message), size);
        text[size] = '\0';
    }
    zmq_msg_close(&message);
    return text;
}

int s_send_text(void *socket, const char *text)
{
    // Never block the connection's only thread: a full queue is reported instead.
    return zmq_send(socket, text, strlen(text), ZMQ_DONTWAIT) < 0 ? -1 : 0;
}
