/*
 * Publishes notices on an XPUB socket and counts the subscriptions that come back on it. The count
 * moves only when readSubscriptions() runs, which waiting and publishing both do, so no thread of
 * its own is needed.
 */
#include "webconfig_publisher.h"

#include <nlohmann/json.hpp>

namespace standins {

WebConfigPublisher::WebConfigPublisher(const std::string &address) : socket_(context_, zmq::socket_type::xpub)
{
    socket_.set(zmq::sockopt::xpub_verbose, 1);  // report every subscriber, not only the first per topic
    socket_.set(zmq::sockopt::linger, 0);
    socket_.bind(address);
}

void WebConfigPublisher::readSubscriptions(std::chrono::milliseconds wait)
{
    zmq::pollitem_t item{static_cast<void *>(socket_), 0, ZMQ_POLLIN, 0};
    // Only the first poll waits; after one message the wait drops to 0, which drains what is
    // queued and returns.
    while (zmq::poll(&item, 1, wait) > 0 && (item.revents & ZMQ_POLLIN)) {
        zmq::message_t message;
        if (!socket_.recv(message, zmq::recv_flags::dontwait))
            break;
        // A leading byte of 1 is a subscription, 0 an unsubscription. The latter is ignored, so
        // the count never falls.
        if (message.size() > 0 && static_cast<const char *>(message.data())[0] == 1)
            ++subscriptions_;
        wait = std::chrono::milliseconds(0);
    }
}

bool WebConfigPublisher::waitForSubscribers(int count, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    readSubscriptions(std::chrono::milliseconds(0));
    while (subscriptions_ < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Waits in slices of at most 50 ms: with 120 ms left and nothing arriving, about 50, 50
        // and 20.
        readSubscriptions(std::min(left, std::chrono::milliseconds(50)));
    }
    return true;
}

void WebConfigPublisher::publishFrame(const std::string &body)
{
    readSubscriptions(std::chrono::milliseconds(0));
    socket_.send(zmq::buffer(body), zmq::send_flags::none);
    log_.add({Frame::Direction::Out, "*", body, std::chrono::system_clock::now()});
}

void WebConfigPublisher::publish(const std::string &notice)
{
    publishFrame(nlohmann::json{{"type", notice}}.dump());
}

void WebConfigPublisher::update(const std::vector<fixtures::Override> &changes, const std::string &notice)
{
    // Written first, so a program that reads the database on the notice finds the new values. If
    // this throws, nothing is published.
    fixtures::apply(changes);
    publish(notice);
}

}  // namespace standins
