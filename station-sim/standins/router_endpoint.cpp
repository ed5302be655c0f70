/*
 * Runs a ROUTER socket on one thread that alternates between receiving and flushing an outbox.
 * Other threads never touch the socket once it runs: sendTo() queues a frame under the mutex and
 * writes to an eventfd, which ends the poll. Received frames go to the log and then to the
 * handler, whose own sendTo() calls are flushed in the same pass. Frames that cannot be routed yet
 * stay queued, and flush() tells the loop when to try again.
 */
#include "router_endpoint.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace standins {

namespace {
constexpr auto kRetryInterval = std::chrono::milliseconds(5);
// Poll takes -1 as waiting without a time limit.
constexpr auto kNoLimit = std::chrono::milliseconds(-1);
}

RouterEndpoint::RouterEndpoint(std::string name, std::string address)
    : name_(std::move(name)), address_(std::move(address)), socket_(context_, zmq::socket_type::router),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Makes a send to an unknown identity fail with EHOSTUNREACH instead of vanishing, which
    // trySend() relies on to keep the frame.
    socket_.set(zmq::sockopt::router_mandatory, 1);
    socket_.set(zmq::sockopt::router_handover, 1);  // a restarted program takes its identity back
    socket_.set(zmq::sockopt::linger, 0);
}

RouterEndpoint::~RouterEndpoint()
{
    // The thread polls wakeFd_, so it has to be joined before the descriptor is closed.
    stop();
    close(wakeFd_);
}

void RouterEndpoint::start(Handler handler)
{
    handler_ = std::move(handler);
    // Binding on the caller's thread lets a bind error reach the caller, and happens before the
    // new thread takes over the socket.
    socket_.bind(address_);
    running_ = true;
    thread_ = std::thread(&RouterEndpoint::run, this);
}

void RouterEndpoint::stop()
{
    // Cleared before the wake, so the woken thread sees it and leaves its loop. A repeated stop()
    // finds nothing to join. Not for use in the handler, as a thread cannot join itself.
    running_ = false;
    wake();
    if (thread_.joinable())
        thread_.join();
}

void RouterEndpoint::sendTo(const std::string &identity, const std::string &body, std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(mutex_);
    outbox_.push_back({identity, body, std::chrono::steady_clock::now() + delay});
    wake();
}

void RouterEndpoint::wake()
{
    const uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

std::set<std::string> RouterEndpoint::peers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return peers_;
}

void RouterEndpoint::run()
{
    zmq::pollitem_t items[] = {{static_cast<void *>(socket_), 0, ZMQ_POLLIN, 0}, {nullptr, wakeFd_, ZMQ_POLLIN, 0}};
    std::chrono::milliseconds wait = kNoLimit;
    while (running_) {
        zmq::poll(items, 2, wait);
        // Reading resets the eventfd counter, so several wakes collapse into one pass. Left
        // unread, it would make each later poll return at once.
        if (items[1].revents & ZMQ_POLLIN) {
            uint64_t wakes = 0;
            (void)!read(wakeFd_, &wakes, sizeof wakes);
        }
        if (items[0].revents & ZMQ_POLLIN)
            receive();
        wait = flush();
    }
}

void RouterEndpoint::receive()
{
    // [identity][body...]; a REQ-style empty delimiter before the body is skipped.
    zmq::message_t identity;
    if (!socket_.recv(identity, zmq::recv_flags::dontwait))
        return;
    std::string body;
    bool haveBody = false;
    while (socket_.get(zmq::sockopt::rcvmore)) {
        zmq::message_t part;
        (void)socket_.recv(part);
        // An empty part is skipped only while another follows, so parts "" and "x" give "x", while
        // a lone empty part still counts as an empty body.
        if (!haveBody && part.size() == 0 && socket_.get(zmq::sockopt::rcvmore))
            continue;
        body += part.to_string();
        haveBody = true;
    }
    Frame frame{Frame::Direction::In, identity.to_string(), body, std::chrono::system_clock::now()};
    {
        // Released before the handler runs, because sendTo() locks the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        peers_.insert(frame.peer);
    }
    print("<-", frame.peer, frame.body);
    log_.add(frame);
    if (handler_)
        handler_(frame);
}

bool RouterEndpoint::trySend(const Pending &frame)
{
    try {
        if (!socket_.send(zmq::buffer(frame.identity), zmq::send_flags::sndmore | zmq::send_flags::dontwait))
            return false;
        // Once the identity part is accepted the body part cannot fail on routing.
        (void)socket_.send(zmq::buffer(frame.body), zmq::send_flags::none);
        return true;
    } catch (const zmq::error_t &error) {
        if (error.num() == EHOSTUNREACH || error.num() == EAGAIN)
            return false;
        throw;
    }
}

std::chrono::milliseconds RouterEndpoint::flush()
{
    auto now = std::chrono::steady_clock::now();
    std::chrono::milliseconds wait = kNoLimit;
    // kNoLimit is -1 and would win a plain min, so the first real limit replaces it: -1, then 5,
    // then 3 ends at 3.
    auto waitAtMost = [&wait](std::chrono::milliseconds limit) {
        wait = wait == kNoLimit ? limit : std::min(wait, limit);
    };
    std::set<std::string> blocked;  // keep the order of frames to one identity
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = outbox_.begin(); it != outbox_.end();) {
        // The outbox is in queueing order, not due order. A frame with a 100 ms delay does not
        // hold back a later one to the same identity with no delay.
        if (it->due > now) {
            // Rounded up, so the thread does not wake just before it is due.
            waitAtMost(std::chrono::ceil<std::chrono::milliseconds>(it->due - now));
            ++it;
            continue;
        }
        // Not even tried, since the peer could connect during this pass and get this frame ahead
        // of the one that just failed.
        if (blocked.count(it->identity)) {
            ++it;
            continue;
        }
        if (trySend(*it)) {
            print("->", it->identity, it->body);
            log_.add({Frame::Direction::Out, it->identity, it->body, std::chrono::system_clock::now()});
            it = outbox_.erase(it);
            continue;
        }
        // Age counts from the due time, not from queueing: with 30000 ms retention, a frame
        // delayed by 2000 ms is kept for about 32 s.
        if (now - it->due > retention_) {
            std::fprintf(stderr, "%s: dropped a frame for %s, never connected: %s\n", name_.c_str(),
                         it->identity.c_str(), it->body.c_str());
            it = outbox_.erase(it);
            continue;
        }
        if (!it->reportedWaiting && verbose_) {
            std::printf("%s: %s not connected yet, keeping its frames\n", name_.c_str(), it->identity.c_str());
            std::fflush(stdout);
        }
        it->reportedWaiting = true;
        blocked.insert(it->identity);
        waitAtMost(kRetryInterval);
        ++it;
    }
    return wait;
}

void RouterEndpoint::print(const char *arrow, const std::string &peer, const std::string &body) const
{
    if (!verbose_)
        return;
    std::printf("%s %s %s %s\n", name_.c_str(), arrow, peer.c_str(), body.c_str());
    std::fflush(stdout);
}

}  // namespace standins
