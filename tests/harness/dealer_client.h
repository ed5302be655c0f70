// A DEALER with a fixed identity, as a program connects to the router, for
// tests that speak to a stand-in (or to a program's ROUTER) directly.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <zmq.hpp>

namespace harness {

class DealerClient {
public:
    DealerClient(const std::string &identity, const std::string &address);

    void send(const std::string &body);
    // The first frame received (now or earlier, not yet matched) for which the
    // predicate holds, waiting up to the timeout. Frames are kept in received().
    std::optional<std::string> waitFor(const std::function<bool(const std::string &)> &match,
                                       std::chrono::milliseconds timeout);
    // Same, by BusMessage "type" or DlmMessage name.
    std::optional<std::string> waitForType(const std::string &type, std::chrono::milliseconds timeout);
    const std::vector<std::string> &received() const { return received_; }

private:
    bool receiveOne(std::chrono::milliseconds wait);

    zmq::context_t context_;
    zmq::socket_t socket_;
    std::vector<std::string> received_;
    std::vector<bool> matched_;
};

}  // namespace harness
