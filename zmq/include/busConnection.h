// One ZeroMQ connection served by one thread. ZeroMQ sockets are not
// thread-safe, so only the serving thread touches the socket: other threads
// queue their frames, and the server sends them between receives.
#pragma once

#include <deque>
#include <mutex>
#include <string>

using BusTextHandler = void (*)(const char *text);

struct BusConnection {
    const char *name = "";
    void *context = nullptr;
    void *socket = nullptr;
    int wakeFd = -1;               // eventfd that wakes the server for queued frames
    std::mutex outgoingLock;       // guards outgoing
    std::deque<std::string> outgoing;
};

enum { BUS_OUTGOING_LIMIT = 1000 };

// Create the socket and connect it; 0 on success, -1 on failure (logged).
int busConnectDealer(BusConnection &connection, const char *name, const char *identity, const char *endpoint);
int busConnectSubscriber(BusConnection &connection, const char *name, const char *endpoint);

// Queues one frame for the connection's server; callable from any thread. 0 when queued.
int busSendText(BusConnection &connection, const char *text);

// Serves the connection forever: hands every received text to the handler
// (null: received texts are only dropped) and sends the queued frames.
[[noreturn]] void busServe(BusConnection &connection, BusTextHandler handler);

// One round of busServe: waits at most timeoutMs (-1: no limit) for a frame or a
// queued send, then sends what is queued and hands over what was received.
void busServeOnce(BusConnection &connection, BusTextHandler handler, int timeoutMs);
