// The stand-in agent answers, forwards, echoes and plays a session in the
// shapes the programs read.
#include "dealer_client.h"
#include "frame.h"
#include "station_agent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using nlohmann::json;
using standins::receivedFrom;
using standins::sentTo;

namespace {

// GoogleTest builds a new fixture object for each test, so every test here talks to an agent of
// its own, started before the test body runs.
class AgentTest : public ::testing::Test {
protected:
    void SetUp() override { agent.start(); }

    // Waits up to 3 s for a frame of this type and parses it. A timeout is a non-fatal failure,
    // because ASSERT_TRUE cannot be used in a function that returns a value. The null json
    // returned then gives null again when indexed by a key, so the caller's comparison fails too
    // instead of crashing.
    json next(harness::DealerClient &client, const std::string &type)
    {
        auto frame = client.waitForType(type, 3s);
        EXPECT_TRUE(frame) << "no " << type;
        return frame ? json::parse(*frame) : json();
    }

    standins::StationAgent agent;
};

TEST_F(AgentTest, AnswersEveryStartUpRequest)
{
    // Two request shapes are covered: an object that names itself in "type", and an object whose
    // only key is the request name. Answers to the second shape carry their content under a key
    // equal to the answer name, which is why those pointers start with it.
    struct Case {
        const char *request;
        const char *answer;
        const char *member;  // a member path the readers use
    } cases[] = {
        {R"({"type":"acpwVersionRequest"})", "acpwVersionResponse", "/data/value"},
        {R"({"type":"serialRequest"})", "serialResponse", "/data/value"},
        {R"({"type":"cellularRequest"})", "cellularResponse", "/data/ICCID"},
        {"{\"dlmSettingsRequest\":\"\"}\n", "dlmSettingsResponse", "/dlmSettingsResponse/cpRole"},
        {R"({"dlmSlaveParametersRequest":""})", "dlmSlaveConfigParametersResponse",
         "/dlmSlaveConfigParametersResponse/SupportedCurrentMinMaxStepInfo/3pmin"},
    };
    harness::DealerClient client("OCPP1.6", standins::kRoutingEndpoint);
    for (const Case &c : cases) {
        client.send(c.request);
        json answer = next(client, c.answer);
        // Only the presence of the member is checked, not its value. After a timeout the answer is
        // null and contains nothing, so this fails as well.
        EXPECT_TRUE(answer.contains(json::json_pointer(c.member))) << answer.dump();
    }
}

TEST_F(AgentTest, GeneralStatusGivesStationThenConnectorStatus)
{
    // The state is changed before the display asks, so the answer has to carry this value.
    agent.updateState([](standins::AgentState &state) { state.stationStatus = "Initializing"; });
    harness::DealerClient display("UI", standins::kRoutingEndpoint);
    display.send(R"({"type":"GeneralStatus"})");
    // The predicate accepts any frame, so the two waits only make sure that two frames have
    // arrived. They are ASSERTs because received() is indexed next. Reading positions 0 and 1
    // rather than waiting by type is what checks the order of the two answers.
    ASSERT_TRUE(display.waitFor([](const std::string &) { return true; }, 3s));
    ASSERT_TRUE(display.waitFor([](const std::string &) { return true; }, 3s));
    json station = json::parse(display.received()[0]);
    json connector = json::parse(display.received()[1]);
    EXPECT_EQ(station["type"], "ChargeStationStatusNotification");
    EXPECT_EQ(station["status"], "Initializing");
    EXPECT_EQ(connector["type"], "StatusNotification");
    EXPECT_EQ(connector["status"], "Available");
    EXPECT_EQ(connector["errorCode"], "NoError");
}

TEST_F(AgentTest, AnswerScheduleCanWithholdOrDelay)
{
    // The first member says whether the request is answered at all, the second how long the answer
    // is held back.
    agent.setAnswer("acpwVersionRequest", {false, {}});
    agent.setAnswer("serialRequest", {true, 300ms});
    harness::DealerClient client("OCPP1.6", standins::kRoutingEndpoint);
    client.send(R"({"type":"acpwVersionRequest"})");
    // The clock is read before sending. Read afterwards, it could start later than the agent's
    // delay and measure less than 300 ms for a correct answer.
    auto sent = std::chrono::steady_clock::now();
    client.send(R"({"type":"serialRequest"})");
    ASSERT_TRUE(client.waitForType("serialResponse", 3s));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 300ms);
    // The version request went out before the serial one, so it has had at least 300 ms plus these
    // 200 ms to be answered.
    EXPECT_FALSE(client.waitForType("acpwVersionResponse", 200ms));
    // Shows that the request did arrive, so the silence above is a withheld answer and not a lost
    // frame.
    EXPECT_TRUE(agent.waitFor(receivedFrom("OCPP1.6", "acpwVersionRequest"), 1s));
}

TEST_F(AgentTest, ForwardsToTheDisplayEvenBeforeItConnects)
{
    harness::DealerClient ocpp("OCPP1.6", standins::kRoutingEndpoint);
    std::string response = R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Invalid","idTag":"ABC"}})";
    ocpp.send(response);
    // Once the agent has logged the frame, it is certain that it came in while no display was
    // connected. Without this wait the display could connect first and the late case would go
    // untested.
    ASSERT_TRUE(agent.waitFor(receivedFrom("OCPP1.6", "AuthorizationResponse"), 3s));
    std::this_thread::sleep_for(100ms);  // the display connects late: the frame waits for it

    harness::DealerClient display("UI", standins::kRoutingEndpoint);
    // The whole text is compared, so the frame must be forwarded unchanged. An empty optional,
    // after a timeout, is unequal to the string and fails too.
    EXPECT_EQ(display.waitForType("AuthorizationResponse", 3s), response);
    ocpp.send(R"({"type":"ReserveNow","expiryDate":"2026-12-26T12:00:00Z","connectorId":"1","idTag":"A","reservationId":"7"})");
    EXPECT_TRUE(display.waitForType("ReserveNow", 3s));
}

TEST_F(AgentTest, EchoesGatewaySettingsToTheGateway)
{
    harness::DealerClient gateway("REGBRIDGE", standins::kRoutingEndpoint);
    for (const char *type : {"failsafeCurrent", "failsafeTimeout", "regbridgeCurrent"}) {
        // The nested braces build objects: for the first type this sends
        // {"data":{"value":13},"type":"failsafeCurrent"}.
        gateway.send(json{{"data", {{"value", 13}}}, {"type", type}}.dump());
        json echo = next(gateway, type);
        EXPECT_EQ(echo["data"]["value"], 13) << type;
    }
    // Beyond the echo, the agent must have kept the value in its own state.
    EXPECT_EQ(agent.state().failsafeTimeout, 13);
    // A value that is not a number gets no echo. The check relies on waitForType passing over the
    // failsafeCurrent echo already returned in the loop.
    gateway.send(R"({"data":{"value":"x"},"type":"failsafeCurrent"})");
    EXPECT_FALSE(gateway.waitForType("failsafeCurrent", 200ms));
}

TEST_F(AgentTest, PlaysASessionToEveryProgramButTheLoadManager)
{
    harness::DealerClient ocpp("OCPP1.6", standins::kRoutingEndpoint);
    harness::DealerClient dlm("DLM", standins::kRoutingEndpoint);
    // Each client asks for something and waits for the answer, so both are connected before the
    // session begins. Otherwise the last check could pass just because DLM was not there yet.
    ocpp.send(R"({"type":"GeneralStatus"})");
    dlm.send("{\"dlmSettingsRequest\":\"\"}\n");
    ASSERT_TRUE(ocpp.waitForType("StatusNotification", 3s));
    ASSERT_TRUE(dlm.waitForType("dlmSettingsResponse", 3s));

    agent.presentCard("04a1b2c3");
    EXPECT_EQ(next(ocpp, "Authorize")["idTag"], "04a1b2c3");
    agent.plugIn();
    EXPECT_EQ(next(ocpp, "proximityState")["data"]["value"], 0);
    EXPECT_EQ(next(ocpp, "pilotState")["data"]["value"], 2);
    EXPECT_EQ(next(ocpp, "StatusNotification")["status"], "Preparing");
    agent.startCharging();
    EXPECT_EQ(next(ocpp, "AuthorizationStatus")["status"], "Start");
    json started = next(ocpp, "ChargeSessionStatus");
    EXPECT_EQ(started["status"], "Started");
    EXPECT_GT(started["startTime"].get<long>(), 0);
    // A second pilotState: plugIn sent 2 and startCharging sends 5, so this wait must return a
    // later frame than the one above.
    EXPECT_EQ(next(ocpp, "pilotState")["data"]["value"], 5);
    EXPECT_EQ(next(ocpp, "currentEvent")["data"]["P1"], 16000);
    json meter = next(ocpp, "MeterValues");
    EXPECT_EQ(meter["meterValue"][0]["sampledValue"][0]["measurand"], "Energy.Active.Import.Register");
    // Unplugging during a charge ends the session by itself; no separate stop call is needed.
    agent.unplug();
    EXPECT_EQ(next(ocpp, "ChargeSessionStatus")["status"], "Stopped");
    EXPECT_EQ(next(ocpp, "AuthorizationStatus")["status"], "Finish");

    // The ocpp client received its Authorize at the start of the session, so a copy for DLM would
    // have had the whole session to show up in the agent's log.
    EXPECT_FALSE(agent.waitFor(sentTo("DLM", "Authorize"), 100ms));
}

TEST_F(AgentTest, AutoSessionStartsChargingOnAcceptedCard)
{
    agent.setAutoSession(true);
    harness::DealerClient ocpp("OCPP1.6", standins::kRoutingEndpoint);
    ocpp.send(R"({"type":"GeneralStatus"})");
    ASSERT_TRUE(ocpp.waitForType("StatusNotification", 3s));
    agent.plugIn();
    // The client plays the accepted card itself. With the cable already in, this frame alone must
    // start charging, as the test never calls startCharging.
    ocpp.send(R"({"type":"AuthorizationResponse","idTagInfo":{"status":"Accepted","idTag":"04A1B2C3"}})");
    EXPECT_TRUE(agent.waitFor(
        [](const standins::Frame &frame) {
            // The log holds received frames too, so the direction is checked. The quotes in the
            // search text keep a longer word such as ChargingProfile from matching.
            return frame.direction == standins::Frame::Direction::Out &&
                   frame.body.find("\"Charging\"") != std::string::npos;
        },
        3s));
}

}  // namespace
