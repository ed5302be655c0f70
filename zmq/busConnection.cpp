/*
 * Moves text frames between the program's threads and a ZeroMQ socket. busSendText puts a frame
 * into the outgoing queue under its lock and raises an eventfd; busServeOnce polls the socket and
 * that eventfd together, so a queued frame ends its wait. Received texts go to the handler on the
 * serving thread. One of the busConnect functions must succeed before serving starts, because they
 * fill in the socket and wakeFd that the poll uses.
 */
#include "busConnection.h"

#include "busText.h"
#include "logging.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <zmq.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// One context for every connection of the program: each context runs its own
// I/O and reaper threads.
static void *programContext()
{
    // The static is initialised once, even when threads race for it, and a null result is kept for
    // later calls too.
    static void *const context = zmq_ctx_new();
    return context;
}

static int createSocket(BusConnection &connection, const char *name, int type)
{
    connection.name = name;
    connection.context = programContext();
    // Non-blocking, so that sendQueued's read returns with EAGAIN when no wake is pending instead
    // of stalling the serving thread.
    connection.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!connection.context || connection.wakeFd < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot create bus context: %s\n", name, strerror(errno));
        return -1;
    }
    connection.socket = zmq_socket(connection.context, type);
    if (!connection.socket) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot create bus socket: %s\n", name, zmq_strerror(zmq_errno()));
        return -1;
    }
    return 0;
}

static int connectSocket(BusConnection &connection, const char *endpoint)
{
    if (zmq_connect(connection.socket, endpoint) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot connect to %s: %s\n", connection.name, endpoint,
                    zmq_strerror(zmq_errno()));
        return -1;
    }
    return 0;
}

int busConnectDealer(BusConnection &connection, const char *name, const char *identity, const char *endpoint)
{
    if (createSocket(connection, name, ZMQ_DEALER) != 0)
        return -1;
    // The identity has to be set before connecting, because ZeroMQ applies it to later connections
    // only.
    if (zmq_setsockopt(connection.socket, ZMQ_ROUTING_ID, identity, strlen(identity)) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot set identity %s: %s\n", name, identity,
                    zmq_strerror(zmq_errno()));
        return -1;
    }
    return connectSocket(connection, endpoint);
}

int busConnectSubscriber(BusConnection &connection, const char *name, const char *endpoint)
{
    if (createSocket(connection, name, ZMQ_SUB) != 0)
        return -1;
    // A new SUB socket lets nothing through; a prefix of length 0 matches every message.
    if (zmq_setsockopt(connection.socket, ZMQ_SUBSCRIBE, "", 0) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot subscribe: %s\n", name, zmq_strerror(zmq_errno()));
        return -1;
    }
    return connectSocket(connection, endpoint);
}

int busSendText(BusConnection &connection, const char *text)
{
    {
        std::lock_guard<std::mutex> guard(connection.outgoingLock);
        if (connection.outgoing.size() >= BUS_OUTGOING_LIMIT) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: %u frames wait to be sent, frame dropped: %.200s\n",
                        connection.name, static_cast<unsigned>(connection.outgoing.size()), text);
            return -1;
        }
        connection.outgoing.emplace_back(text);
    }
    uint64_t one = 1;
    // EAGAIN means the counter is at its maximum, so the descriptor is readable already. The frame
    // stays queued even if the write fails.
    if (write(connection.wakeFd, &one, sizeof one) < 0 && errno != EAGAIN)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: cannot wake the bus thread: %s\n", connection.name, strerror(errno));
    return 0;
}

static void sendQueued(BusConnection &connection)
{
    uint64_t count;
    // Reset the counter before taking the frames: one queued after the swap then leaves a fresh
    // wake behind. In the other order its wake could be consumed and the frame left until the next
    // event.
    if (read(connection.wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
        return;
    std::deque<std::string> frames;
    {
        std::lock_guard<std::mutex> guard(connection.outgoingLock);
        frames.swap(connection.outgoing);
    }
    for (const std::string &frame : frames)
        if (s_send_text(connection.socket, frame.c_str()) != 0)
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: send failed (%s): %.200s\n", connection.name,
                        zmq_strerror(zmq_errno()), frame.c_str());
}

static void receiveWaiting(BusConnection &connection, BusTextHandler handler)
{
    for (;;) {
        int events = 0;
        size_t eventsSize = sizeof events;
        if (zmq_getsockopt(connection.socket, ZMQ_EVENTS, &events, &eventsSize) != 0 || !(events & ZMQ_POLLIN))
            return;
        char *text = connection.wholeFrameLimit ? s_recv_whole_text(connection.socket, connection.wholeFrameLimit)
                                                : s_recv_text(connection.socket);
        if (!text)
            return;
        // The text is freed right after the handler returns, so a handler that needs it longer
        // must copy it.
        if (handler)
            handler(text);
        free(text);
    }
}

void busServeOnce(BusConnection &connection, BusTextHandler handler, int timeoutMs)
{
    zmq_pollitem_t items[2] = {};
    items[0].socket = connection.socket;
    items[0].events = ZMQ_POLLIN;
    items[1].fd = connection.wakeFd;
    items[1].events = ZMQ_POLLIN;
    if (zmq_poll(items, 2, timeoutMs) < 0)
        return;
    // Queued frames go first; one that the handler queues below goes out in the next round, for
    // which its wake is still pending.
    if (items[1].revents & ZMQ_POLLIN)
        sendQueued(connection);
    if (items[0].revents & ZMQ_POLLIN)
        receiveWaiting(connection, handler);
}

void busServe(BusConnection &connection, BusTextHandler handler)
{
    for (;;)
        busServeOnce(connection, handler, -1);
}
