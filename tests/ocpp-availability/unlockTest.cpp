// UnlockConnector by the connector's state: refused at once, or the session
// stopped, the agent asked to unlock and the answer given after the wait,
// each request with its own id.
#include "availabilityStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
// Must stay longer than the station's own wait before it answers an unlock request.
const auto waitForAnswer = 25s;
}  // namespace

// Runs all rows against one station, in order, and each row builds on the state the previous one
// left. The row for connector 0 plugs the vehicle in, and it stays plugged for connectors 2 and 1
// and for the lock failure. Moving a row therefore means checking its setup again.
TEST_F(AvailabilityStation, UnlockCases)
{
    startOnline();
    struct Case {
        const char *setup;  // what the station is doing when the request comes
        int connectorId;
        const char *status;
        bool unlocks;       // the agent is asked to unlock and charging is stopped
    } cases[] = {
        {"no vehicle", 1, "UnlockFailed", false},
        {"cable-equipped model", 1, "NotSupported", false},
        {"lockable cable", 1, "NotSupported", false},
        {"vehicle plugged", 0, "NotSupported", false},
        {"vehicle plugged", 2, "NotSupported", false},
        {"vehicle plugged", 1, "Unlocked", true},
        {"lock failure reported", 1, "UnlockFailed", true},
        {"charging", 1, "Unlocked", true},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string tag = "unlock-" + std::to_string(n++);
        std::string setup = c.setup;
        SCOPED_TRACE(tag + ": " + setup + ", connector " + std::to_string(c.connectorId));
        if (setup == "no vehicle") {
            settleUnplugged();
        } else if (setup == "cable-equipped model") {
            // The log line shows that the program has taken in the new state; a request sent
            // earlier could still be judged by the old one.
            station.agent.setProximityState(2);
            ASSERT_TRUE(station.waitForLog("proximityPilot: 2", 10s));
        } else if (setup == "lockable cable") {
            change("LockableCable", "true");
        } else if (setup == "vehicle plugged" && c.connectorId == 0) {
            // Only this row plugs in; the later "vehicle plugged" rows have no setup branch of
            // their own and use the same connection.
            size_t plugged = mark();
            station.agent.plugIn();
            ASSERT_TRUE(statusNotification(plugged, "Preparing", 10s));
        } else if (setup == "lock failure reported") {
            // Bit 3 gives 1 << 3 = 8, the number awaited in the log. The space after it keeps a
            // value such as 80 from matching.
            station.agent.setFaultState(1u << 3);
            ASSERT_TRUE(station.waitForLog("faultState: 8 ", 10s));
        } else if (setup == "charging") {
            // The vehicle is still plugged in from the rows before, so it is taken away first and
            // the session starts from "Available".
            size_t unplugged = mark();
            station.agent.unplug();
            ASSERT_TRUE(statusNotification(unplugged, "Available", 10s));
            ASSERT_FALSE(chargeWith("UNLOCK1").empty());
        }
        // The positions are taken after the setup, so that frames and calls caused by preparing
        // the row are not credited to the unlock request.
        size_t from = mark();
        size_t busFrom = station.agent.frameCount();
        size_t smartFrom = smart.frames().size();
        central.call("UnlockConnector", {{"connectorId", c.connectorId}}, tag);
        auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, waitForAnswer);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["result"].value("status", ""), c.status) << record->dump();
        // Can be read without waiting, because the answer has arrived by now and the agent is
        // asked before that. A refused request must leave this list empty.
        std::vector<json> unlock = busSent("UnlockConnector", busFrom);
        ASSERT_EQ(unlock.size(), c.unlocks ? 1u : 0u);
        if (c.unlocks) {
            EXPECT_EQ(unlock[0].value("connectorId", -1), 1) << unlock[0].dump();
            EXPECT_TRUE(stopCommand(smartFrom));
        }
        // Only this row has an open transaction. The other unlocking rows stop charging too, but
        // must send no StopTransaction.
        if (setup == "charging") {
            json stop = nextCall("StopTransaction", from);
            EXPECT_EQ(stop["params"].value("reason", ""), "UnlockCommand") << stop.dump();
        } else {
            EXPECT_TRUE(calls("StopTransaction", from).empty());
        }
        // Puts back what the setup changed. A leftover proximity state or LockableCable would turn
        // the later "Unlocked" rows into "NotSupported", and a leftover fault would make the
        // charging row fail to unlock.
        if (setup == "cable-equipped model") {
            station.agent.setProximityState(1);
            ASSERT_TRUE(station.waitForLog("proximityPilot: 1", 10s));
        } else if (setup == "lockable cable") {
            change("LockableCable", "false");
        } else if (setup == "lock failure reported") {
            station.agent.setFaultState(0);
            ASSERT_TRUE(station.waitForLog("faultState: 0 ", 10s));
        }
    }
    expectNoValidationFailures();
}

// Overlaps two requests for the same connector and checks that neither answer is lost, merged or
// sent twice.
TEST_F(AvailabilityStation, TwoUnlocksWithinTheWaitAreEachAnswered)
{
    startOnline();
    size_t plugged = mark();
    station.agent.plugIn();
    ASSERT_TRUE(statusNotification(plugged, "Preparing", 10s));
    size_t busFrom = station.agent.frameCount();
    central.call("UnlockConnector", {{"connectorId", 1}}, "first");
    // The second request goes out only once the first has reached the agent, which places it
    // inside the first one's wait.
    ASSERT_TRUE(station.agent.waitFor(standins::receivedFrom("OCPP1.6", "UnlockConnector"), 10s, busFrom));
    central.call("UnlockConnector", {{"connectorId", 1}}, "second");
    for (const char *tag : {"first", "second"}) {
        auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, waitForAnswer);
        ASSERT_TRUE(record) << tag;
        EXPECT_EQ(record->value("event", ""), "commandResult") << record->dump();
        EXPECT_EQ((*record)["result"].value("status", ""), "Unlocked") << tag;
    }
    // The strict central system matched each answer by its id: two results, no stray one.
    size_t answers = 0;
    // Counts the raw incoming frames, since a lookup by tag would not show a repeated answer. A
    // record without "outbound" is taken as outbound and skipped.
    for (const json &r : central.records())
        if (r.value("event", "") == "message" && !r.value("outbound", true) &&
            r.value("message", "").find("\"Unlocked\"") != std::string::npos)
            answers++;
    EXPECT_EQ(answers, 2u);
    EXPECT_EQ(busSent("UnlockConnector", busFrom).size(), 2u);
    expectNoValidationFailures();
}
