// The session with a strict central system: the BootNotification answers,
// the clock, reconnection, answers in several fragments and the CALLERROR
// for a request the station does not handle.
#include <algorithm>

#include "linkStation.h"
#include "frame.h"
#include "station_files.h"

using namespace std::chrono_literals;

namespace {

const auto bootWait = 40s;

// rfind with position 0 can match only at the start of the line, so this is a prefix test;
// whatever follows the prefix is not compared.
bool commandWasRun(const std::string &prefix)
{
    std::vector<std::string> commands = harness::commandsLog();
    return std::any_of(commands.begin(), commands.end(),
                       [&](const std::string &line) { return line.rfind(prefix, 0) == 0; });
}

// The fallback text equals none of the expected numbers, so a value that is not there fails the
// comparison and shows as such.
std::string storedHeartbeatInterval()
{
    return fixtures::read(fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval").value_or("<null>");
}

class Session : public LinkStation {};

}  // namespace

// Follows one accepted answer to each place it has to reach: the log, the agent, the clock
// commands and the stored interval.
TEST_F(Session, AcceptedBootTakesTheIntervalAndTheClock)
{
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 30;
    startStation(options);
    auto boot = central.waitForCall("BootNotification", bootWait);
    ASSERT_TRUE(boot) << logText();
    EXPECT_EQ(boot->value("identity", ""), chargePointId);
    EXPECT_EQ((*boot)["params"].value("chargePointVendor", ""), "HOLMAK");
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    EXPECT_TRUE(waitForLog("set ocpp server connection status to 1", 5s));
    EXPECT_TRUE(agent.waitFor(standins::receivedFrom("OCPP1.6", "ocppConnected"), 5s));
    EXPECT_TRUE(commandWasRun("timedatectl set-ntp 0"));
    EXPECT_TRUE(commandWasRun("timedatectl set-time "));
    EXPECT_EQ(storedHeartbeatInterval(), "30");
    expectNoValidationFailures();
}

TEST_F(Session, PendingAndRejectedBootsLeaveTheSessionWaiting)
{
    struct Case {
        const char *status;
        const char *logged;
    } cases[] = {{"Pending", "BootStatus: 5"}, {"Rejected", "BootStatus: 6"}};
    // Each case starts a fresh station. startStation moves firstLogLine, so the log checks see
    // only the lines of the current case.
    for (const Case &c : cases) {
        harness::CentralSystem::Options options;
        options.bootStatus = c.status;
        options.heartbeatInterval = 20;
        startStation(options);
        ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << c.status;
        ASSERT_TRUE(waitForLog(c.logged, 10s)) << c.status;
        // The interval is stored for these answers too, not only for an accepted boot.
        EXPECT_EQ(storedHeartbeatInterval(), "20") << c.status;
        EXPECT_EQ(logText().find("set ocpp server connection status to 1"), std::string::npos) << c.status;
        expectNoValidationFailures();
        TearDown();
    }
}

TEST_F(Session, DroppedConnectionIsNoticedAndReopenedWithANewBoot)
{
    startStation({});
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    // Counted before the connection is closed, so the closing line cannot slip in ahead of the
    // count, and the first session's BootStatus line does not satisfy the last check.
    size_t before = logLines();
    central.closeConnection();
    ASSERT_TRUE(waitForLogFrom(before, "LWS_CALLBACK_CLOSED", 10s)) << logText();
    // The 35-second watch opens the next session.
    auto second = central.waitFor(
        [](const auto &record) {
            // The search is given the present record count, so the first boot does not match; 50 s
            // leaves 15 s over the 35-second watch.
            return record.value("event", "") == "call" && record.value("method", "") == "BootNotification";
        },
        50s, central.records().size());
    ASSERT_TRUE(second) << logText();
    EXPECT_TRUE(waitForLogFrom(before, "BootStatus: 0", 10s));
    expectNoValidationFailures();
}

TEST_F(Session, AnswerInSeveralFragmentsIsReassembled)
{
    // Set through the hook, between the start of the central system and that of ocpp, so no
    // automatic answer can come before the fragments.
    startStation({}, {}, [this] { central.noAnswer("BootNotification"); });
    auto boot = central.waitForCall("BootNotification", bootWait);
    ASSERT_TRUE(boot) << logText();
    // An OCPP-J result is matched to its call by the message id, so the hand-written answer has to
    // repeat it.
    std::string id = boot->value("messageId", "");
    ASSERT_FALSE(id.empty()) << boot->dump();
    central.sendFragments("[3,\"" + id + "\",{\"status\":\"Accepted\",\"currentTime\":\"2030-01-02T03:04:05.678Z\","
                                        "\"interval\":45}]",
                          4);
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s)) << logText();
    EXPECT_EQ(storedHeartbeatInterval(), "45");
    // The prefix ends at the whole seconds, so the .678 of the answer plays no part in this
    // comparison.
    EXPECT_TRUE(commandWasRun("timedatectl set-time 2030-01-02 03:04:05"));
}

TEST_F(Session, UnhandledRequestIsAnsweredWithACallError)
{
    startStation({});
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    // GetLog has no handler on this station.
    central.call("GetLog", {{"logType", "DiagnosticsLog"}, {"requestId", 1}, {"log", {{"remoteLocation", "ftp://127.0.0.1/"}}}},
                 "unhandled");
    auto answer = central.waitFor(
        [](const auto &record) { return record.value("tag", "") == "unhandled"; }, 10s);
    ASSERT_TRUE(answer) << logText();
    EXPECT_EQ(answer->value("event", ""), "commandError") << answer->dump();
    // The event above only says that the call failed; the raw message text shows the error code
    // the station gave.
    auto error = central.waitFor(
        [](const auto &record) {
            return record.value("event", "") == "message" &&
                   record.value("message", "").find("\"NotImplemented\"") != std::string::npos;
        },
        5s);
    EXPECT_TRUE(error) << logText();
    expectNoValidationFailures();
}
