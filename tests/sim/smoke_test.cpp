// Proves the harness end to end: the stand-in agent binary answers a display
// that asks for the station status, and the local central system accepts a
// valid BootNotification and records an invalid one as a validation failure.
#include "central_system.h"
#include "child_process.h"
#include "dealer_client.h"
#include "fixtures.h"
#include "frame.h"
#include "station_agent.h"
#include "station_files.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(StationSmoke, AgentAnswersGeneralStatusWithBothNotifications)
{
    // Written before the agent starts, because it runs as a separate process and takes its data
    // from outside this one.
    fixtures::writeAll();
    harness::ChildProcess agent;
    agent.start({harness::binaryPath("station-sim/station-agent")});
    // The display connects only after this line appears, so its request meets a bound socket.
    ASSERT_TRUE(agent.waitForOutput(std::regex("router bound"), 10s)) << agent.output();

    harness::DealerClient display("UI", standins::kRoutingEndpoint);
    display.send(R"({"type":"GeneralStatus"})");
    // The condition accepts any message; number, order and type are checked afterwards on the
    // received list.
    ASSERT_TRUE(display.waitFor([](const std::string &) { return true; }, 5s));
    ASSERT_TRUE(display.waitFor([](const std::string &) { return true; }, 5s));
    ASSERT_EQ(display.received().size(), 2u);
    EXPECT_EQ(standins::messageType(display.received()[0]), "ChargeStationStatusNotification");
    EXPECT_EQ(standins::messageType(display.received()[1]), "StatusNotification");

    std::string records = harness::readFile(harness::recordsDirectory() + "/agent.jsonl");
    // The name the display connected with must turn up as the peer in the agent's record file,
    // which shows that the exchange was recorded as well as answered.
    EXPECT_NE(records.find(R"("peer":"UI")"), std::string::npos) << records;
    agent.stop();
}

// Starts the small ocpp-rpc client: one call, then it stays connected for stayMs.
void startClient(harness::ChildProcess &client, const harness::CentralSystem &central, const std::string &action,
                 const std::string &params, int stayMs = 0)
{
    harness::ChildProcess::Options options;
    options.outputFile = harness::recordsDirectory() + "/boot-client.out";
    // Clients share one output file, so the previous one's text is removed and can't satisfy a
    // search meant for this client. A file that does not exist yet is no problem, since the result
    // is ignored.
    std::remove(options.outputFile.c_str());
    client.start({"node", harness::sourcePath("station-sim/central-system/boot-client.js"), central.url(),
                  "NQX36-SMOKE", action, params, std::to_string(stayMs)},
                 options);
}

std::string bootNotification(const harness::CentralSystem &central, const std::string &params)
{
    harness::ChildProcess client;
    startClient(client, central, "BootNotification", params);
    // The client is started without a stay time and ends by itself, so its output is complete once
    // it has exited. EXPECT is used because ASSERT can't return from a function that has a result.
    EXPECT_TRUE(client.waitForExit(15s));
    return client.output();
}

TEST(StationSmoke, CentralSystemValidatesBootNotification)
{
    harness::CentralSystem central;
    central.start();

    std::string accepted = bootNotification(central, R"({"chargePointVendor":"HOLMAK","chargePointModel":"NQX36"})");
    EXPECT_NE(accepted.find(R"("status":"Accepted")"), std::string::npos) << accepted;
    // Looks at the same call from the server's side: the record must show the accepted result
    // under the identity startClient passes.
    auto result = central.waitFor(
        [](const auto &record) { return record.value("event", "") == "callResult" && record["result"]["status"] == "Accepted"; },
        5s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value("identity", ""), "NQX36-SMOKE");
    EXPECT_TRUE(central.validationFailures().empty());

    // Leaves out chargePointModel, which the accepted call above had.
    std::string refused = bootNotification(central, R"({"chargePointVendor":"HOLMAK"})");
    EXPECT_NE(refused.find("OccurrenceConstraintViolation"), std::string::npos) << refused;
    auto failure = central.waitFor(
        [](const auto &record) { return record.value("event", "") == "strictValidationFailure"; }, 5s);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->value("method", ""), "BootNotification");
    // Exactly one: the valid call before must not have added a failure.
    EXPECT_EQ(central.validationFailures().size(), 1u);
}

TEST(StationSmoke, CentralSystemTakesCommands)
{
    harness::CentralSystem central;
    central.start();
    // Set before the client starts, so its Authorize call already gets this status.
    central.setIdTagStatus("04A1B2C3", "Blocked");

    harness::ChildProcess client;
    // The client stays for 10 s after its call because the central system can only send it a
    // command while it is connected.
    startClient(client, central, "Authorize", R"({"idTag":"04A1B2C3"})", 10000);
    // The printed answer also proves that the connection is up before the command below is sent.
    ASSERT_TRUE(client.waitForOutput(std::regex(R"("status":"Blocked")"), 15s)) << client.output();

    // The tag comes back in the result record and ties it to this command.
    central.call("RemoteStartTransaction", {{"idTag", "04A1B2C3"}}, "start");
    auto result = central.waitFor(
        [](const auto &record) { return record.value("event", "") == "commandResult" && record.value("tag", "") == "start"; },
        5s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->at("result").at("status"), "Accepted");
    EXPECT_TRUE(central.validationFailures().empty());
    // Ends the client now instead of waiting out its stay time.
    client.stop();
}

}  // namespace
