/*
 * Frames are pulled from a DEALER socket one at a time into a list that grows, beside a list of
 * flags that marks the ones a wait has handed out. A wait searches the stored frames first and
 * reads the socket when none fits, so frames that come in another order than the test asks for are
 * kept for a later wait.
 */
#include "dealer_client.h"
#include "frame.h"

namespace harness {

DealerClient::DealerClient(const std::string &identity, const std::string &address)
    : socket_(context_, zmq::socket_type::dealer)
{
    // ZeroMQ applies the routing id to connections made afterwards, so it has to be set before
    // connect.
    socket_.set(zmq::sockopt::routing_id, identity);
    // Without a linger time of zero, destroying the context could block on messages a vanished
    // peer did not take.
    socket_.set(zmq::sockopt::linger, 0);
    socket_.connect(address);
}

void DealerClient::send(const std::string &body) { socket_.send(zmq::buffer(body), zmq::send_flags::none); }

bool DealerClient::receiveOne(std::chrono::milliseconds wait)
{
    zmq::pollitem_t item{static_cast<void *>(socket_), 0, ZMQ_POLLIN, 0};
    if (zmq::poll(&item, 1, wait) <= 0)
        return false;
    zmq::message_t message;
    if (!socket_.recv(message, zmq::recv_flags::dontwait))
        return false;
    received_.push_back(message.to_string());
    // waitFor() reads both lists with one index, so they must stay the same length.
    matched_.push_back(false);
    return true;
}

std::optional<std::string> DealerClient::waitFor(const std::function<bool(const std::string &)> &match,
                                                 std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Kept across rounds, so one call tests a frame at most once.
    size_t next = 0;
    for (;;) {
        for (; next < received_.size(); ++next) {
            if (!matched_[next] && match(received_[next])) {
                matched_[next] = true;
                return received_[next];
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        receiveOne(left);
    }
}

std::optional<std::string> DealerClient::waitForType(const std::string &type, std::chrono::milliseconds timeout)
{
    return waitFor([&](const std::string &body) { return standins::messageType(body) == type; }, timeout);
}

}  // namespace harness
