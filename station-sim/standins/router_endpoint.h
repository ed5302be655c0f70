// A ZeroMQ ROUTER on its own thread, as the station's services bind it.
// ZMQ_ROUTER_MANDATORY is set, so a frame for an identity that has not
// connected yet is kept and retried every few milliseconds instead of being
// dropped; after `retention` it is dropped with a line on stderr. The thread
// blocks until a frame comes in, one is queued or a kept one is due, so it
// adds no polling delay of its own to a round trip.
#pragma once

#include "frame_log.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <zmq.hpp>

namespace standins {

class RouterEndpoint {
public:
    // Called on the endpoint's thread for every received frame; may call sendTo.
    using Handler = std::function<void(const Frame &)>;

    RouterEndpoint(std::string name, std::string address);
    ~RouterEndpoint();
    RouterEndpoint(const RouterEndpoint &) = delete;
    RouterEndpoint &operator=(const RouterEndpoint &) = delete;

    // Binds (throws zmq::error_t when it cannot) and starts the thread.
    void start(Handler handler);
    void stop();

    void sendTo(const std::string &identity, const std::string &body,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Identities that have sent at least one frame.
    std::set<std::string> peers() const;

    FrameLog &log() { return log_; }
    const FrameLog &log() const { return log_; }
    void setRetention(std::chrono::milliseconds retention) { retention_ = retention; }
    // Prints every frame in and out on stdout (the binaries do).
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool verbose() const { return verbose_; }

private:
    struct Pending {
        std::string identity;
        std::string body;
        std::chrono::steady_clock::time_point due;
        bool reportedWaiting = false;
    };

    void run();
    void receive();
    // Sends what is due; returns how long the thread may wait (-1: until woken).
    std::chrono::milliseconds flush();
    void wake();
    bool trySend(const Pending &frame);
    void print(const char *arrow, const std::string &peer, const std::string &body) const;

    std::string name_;
    std::string address_;
    zmq::context_t context_;
    zmq::socket_t socket_;
    Handler handler_;
    std::thread thread_;
    int wakeFd_;  // eventfd: a frame was queued or the endpoint stops
    std::atomic<bool> running_{false};
    std::atomic<bool> verbose_{false};
    std::chrono::milliseconds retention_{30000};

    mutable std::mutex mutex_;  // guards outbox_ and peers_
    std::deque<Pending> outbox_;
    std::set<std::string> peers_;
    FrameLog log_;
};

}  // namespace standins
