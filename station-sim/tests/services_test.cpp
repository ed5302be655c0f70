// The web-configuration publisher and the smart-charging service.
#include "dealer_client.h"
#include "fixtures.h"
#include "smartcharge_service.h"
#include "webconfig_publisher.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

using namespace std::chrono_literals;

namespace {

TEST(WebConfigPublisher, WritesTheDatabaseThenReachesASubscriberThatJoined)
{
    // The update below changes a row, so the databases must exist first.
    fixtures::writeAll();
    standins::WebConfigPublisher publisher;
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.connect(standins::kWebConfigEndpoint);
    // connect returns before the subscription has reached the publisher, and a notice published
    // before that is lost to this subscriber. The update must therefore wait for it.
    ASSERT_TRUE(publisher.waitForSubscribers(1, 3s));

    publisher.update({{fixtures::Db::Webconfig, "generalSettings", "displayLanguage", std::string("de")}},
                     "generalUpdate");
    zmq::message_t notice;
    // Without a timeout a missing notice would block recv forever; with it recv returns empty
    // after 3 s and the test fails.
    subscriber.set(zmq::sockopt::rcvtimeo, 3000);
    ASSERT_TRUE(subscriber.recv(notice));
    EXPECT_EQ(notice.to_string(), R"({"type":"generalUpdate"})");
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "generalSettings", "displayLanguage"), "de");
    // Only one subscriber joined, so waiting for a second must time out.
    EXPECT_FALSE(publisher.waitForSubscribers(2, 100ms));
}

TEST(SmartChargeService, RecordsAndSendsToSmart)
{
    standins::SmartChargeService service;
    service.start();
    harness::DealerClient smart("Smart", standins::kSmartChargeEndpoint);
    smart.send(R"({"command":1})");
    // Seeing the command in the log proves that Smart is connected before the service sends to it.
    ASSERT_TRUE(service.router().log().waitFor(
        [](const standins::Frame &frame) { return frame.peer == "Smart" && frame.body == R"({"command":1})"; }, 3s));
    service.sendToSmart(R"({"reply":1})");
    EXPECT_TRUE(smart.waitFor([](const std::string &body) { return body == R"({"reply":1})"; }, 3s));
}

}  // namespace
