#include "busText.h"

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

int s_send_text(void *socket, const char *text)
{
    // Never block the connection's only thread: a full queue is reported instead.
    return zmq_send(socket, text, strlen(text), ZMQ_DONTWAIT) < 0 ? -1 : 0;
}
