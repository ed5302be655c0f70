// The web-configuration publisher and the smart-charging service.
#include "dealer_client.h"
#include "fixtures.h"
#include "frame.h"
#include "smartcharge_service.h"
#include "webconfig_publisher.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <zmq.hpp>

using namespace std::chrono_literals;

namespace {

TEST(WebConfigPublisher, WritesTheDatabaseThenReachesASubscriberThatJoined)
{
    fixtures::writeAll();
    standins::WebConfigPublisher publisher;
    zmq::context_t context;
    zmq::socket_t subscriber(context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::subscribe, "");
    subscriber.connect(standins::kWebConfigEndpoint);
    ASSERT_TRUE(publisher.waitForSubscribers(1, 3s));

    publisher.update({{fixtures::Db::Webconfig, "generalSettings", "displayLanguage", std::string("de")}},
                     "generalUpdate");
    zmq::message_t notice;
    subscriber.set(zmq::sockopt::rcvtimeo, 3000);
    ASSERT_TRUE(subscriber.recv(notice));
    EXPECT_EQ(notice.to_string(), R"({"type":"generalUpdate"})");
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "generalSettings", "displayLanguage"), "de");
    EXPECT_FALSE(publisher.waitForSubscribers(2, 100ms));
}

TEST(SmartChargeService, RecordsAndSendsToSmart)
{
    standins::SmartChargeService service;
    service.start();
    harness::DealerClient smart("Smart", standins::kSmartChargeEndpoint);
    smart.send(R"({"command":1})");
    ASSERT_TRUE(service.router().log().waitFor(
        [](const standins::Frame &frame) { return frame.peer == "Smart" && frame.body == R"({"command":1})"; }, 3s));
    service.sendToSmart(R"({"reply":1})");
    EXPECT_TRUE(smart.waitFor([](const std::string &body) { return body == R"({"reply":1})"; }, 3s));
}

TEST(SmartChargeService, AnswersWhatTheChargePointForwards)
{
    std::ofstream(standins::kSendLocalListFile, std::ios::trunc)
        << R"([2,"old-1","SendLocalList",{"listVersion":1,"updateType":"Full"}])"
        << R"([2,"sll-2","SendLocalList",{"listVersion":2,"updateType":"Full","localAuthorizationList":[{"idTag":"A]"}]}])";
    standins::SmartChargeService service;
    service.setCompositePeriods(50);
    service.start();
    harness::DealerClient smart("Smart", standins::kSmartChargeEndpoint);
    struct Case {
        const char *forwarded;
        std::vector<std::string> replies;  // types, in order
    } cases[] = {
        {R"({"type":"command","data":{"commandId":3,"payload":600}})", {"CompositeSchedule"}},
        {R"({"type":"ClearChargingProfileMessage","data":{"id":1}})", {"clearChargingProfile"}},
        {R"({"type":"SendLocalListMessage"})", {"sendLocalList"}},
        {R"({"type":"start_diagnostics","data":{"address":"ftp://h/","CPID":"CP1"}})",
         {"diagnosticsFileReady", "diagnosticsStatus"}},
        {R"({"type":"SetChargingProfileMessage","data":{"chargingSchedule":{"chargingSchedulePeriod":[{"startPeriod":0,"limit":13.0}]}}})",
         {"currentLimit"}},
    };
    for (const Case &c : cases) {
        smart.send(c.forwarded);
        for (const std::string &type : c.replies)
            ASSERT_TRUE(smart.waitForType(type, 3s)) << c.forwarded << " -> " << type;
    }
    auto body = [&](const std::string &type) {
        for (const std::string &received : smart.received())
            if (standins::messageType(received) == type)
                return nlohmann::json::parse(received);
        return nlohmann::json();
    };
    EXPECT_EQ(body("CompositeSchedule")["data"]["chargingSchedule"]["chargingSchedulePeriod"].size(), 50u);
    EXPECT_EQ(body("CompositeSchedule")["data"]["chargingSchedule"]["duration"], 600);
    EXPECT_EQ(body("sendLocalList"), nlohmann::json({{"type", "sendLocalList"}, {"data", "Accepted"}, {"empty", 0},
                                                     {"uniqueId", "sll-2"}}));
    EXPECT_EQ(body("diagnosticsFileReady")["filename"], "CP1-diagnostics.zip");
    EXPECT_EQ(body("currentLimit")["value"], 13);
    std::ifstream consumed(standins::kSendLocalListFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(consumed), {}), "");

    service.setAnswering(false);
    size_t before = smart.received().size();
    smart.send(R"({"type":"ClearChargingProfileMessage","data":{}})");
    service.sendPing();
    ASSERT_TRUE(smart.waitForType("Ping", 3s));
    EXPECT_EQ(smart.received().size(), before + 1) << "an answer was not withheld";
}

}  // namespace
