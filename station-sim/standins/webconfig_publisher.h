// Stand-in web-configuration service: writes webconfig.db, then publishes a
// notice ("generalUpdate", "logoUpdate", "ocppUpdate", "installationUpdate",
// "interfacesUpdate") on its PUB endpoint.
//
// Slow joiners: a SUB that connects after a notice was published never sees
// it. The socket is an XPUB (a PUB to its subscribers) that also reports each
// subscription, so a test first calls waitForSubscribers(n) -- one per
// program that subscribes (ocpp and ui) -- and publishes only then. The
// subscription arrives once the program's SUB is connected, so every notice
// published afterwards reaches it. Use one instance from one thread.
#pragma once

#include "fixtures.h"
#include "frame_log.h"

#include <chrono>
#include <string>
#include <vector>

#include <zmq.hpp>

namespace standins {

inline constexpr const char *kWebConfigEndpoint = "ipc:///var/lib/webconfig.ipc";

class WebConfigPublisher {
public:
    explicit WebConfigPublisher(const std::string &address = kWebConfigEndpoint);  // binds

    // Waits until `count` subscriptions have arrived since the start.
    bool waitForSubscribers(int count, std::chrono::milliseconds timeout);
    int subscriberCount() const { return subscriptions_; }

    void publish(const std::string &notice);  // {"type":notice}
    void publishFrame(const std::string &body);
    // Writes the overrides into the databases first, as the real service does.
    void update(const std::vector<fixtures::Override> &changes, const std::string &notice);

    FrameLog &log() { return log_; }

private:
    void readSubscriptions(std::chrono::milliseconds wait);

    zmq::context_t context_;
    zmq::socket_t socket_;
    int subscriptions_ = 0;
    FrameLog log_;
};

}  // namespace standins
