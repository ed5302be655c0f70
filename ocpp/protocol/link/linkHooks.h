// What the link tells the rest of the program, and what it asks of it. The
// link knows no OCPP action and no configuration key: the application
// registers these hooks at start-up, before the first session runs. A hook
// left empty does nothing (and a received frame is then dropped).
#pragma once

#include <string>

// Where the next session connects to.
struct LinkTarget {
    std::string host;
    std::string path;
    int port = 0;
    bool tls = false;
    bool passwordSet = false;  // Basic authorisation will be sent
};

struct LinkHooks {
    // The queue of a new session is being put in order: the frames queued now
    // go out before any frame kept from the lost session.
    void (*opening)() = nullptr;
    // The session is established and the queue is in order.
    void (*connected)() = nullptr;
    // The connection failed or closed, or the peer started to close it.
    void (*closed)() = nullptr;
    // One complete text frame from the central system.
    void (*frameReceived)(const char *text) = nullptr;
    // The Basic-authorisation user and password of the next handshake.
    void (*credentialsWanted)(std::string &user, std::string &password) = nullptr;
    void (*targetWanted)(LinkTarget &target) = nullptr;
    // A frame that found no established connection (taken while offline, left
    // in the send slot at a close, or not written). Without this hook the
    // transaction frames among them wait in memory for the next session.
    void (*frameOffline)(const char *frame) = nullptr;
};

void setLinkHooks(const LinkHooks &hooks);
