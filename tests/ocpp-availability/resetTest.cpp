// Reset Soft and Hard, idle and while charging: the answer, the agent's
// command two seconds later, "Unavailable" for connectors 0 and 1 after six,
// and a running transaction stopped with the reset's own reason.
#include "availabilityStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

TEST_F(AvailabilityStation, ResetTypesIdleAndCharging)
{
    startOnline();
    struct Case {
        const char *type;
        bool charging;
        const char *command;
        const char *reason;
    } cases[] = {
        {"Soft", false, "softReset", ""},
        {"Hard", false, "hardReset", ""},
        {"Soft", true, "softReset", "SoftReset"},
        {"Hard", true, "hardReset", "HardReset"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.charging ? " while charging" : " idle"));
        if (c.charging) {
            ASSERT_FALSE(chargeWith(std::string("RESET") + c.type).empty());
        }
        size_t from = mark();
        size_t busFrom = station.agent.frameCount();
        size_t smartFrom = smart.frames().size();
        EXPECT_EQ(answer("Reset", {{"type", c.type}}, std::string("reset-") + c.type + (c.charging ? "-c" : ""))
                      .value("status", ""),
                  "Accepted");
        json command = nextBus("agentCommand", busFrom, 10s);
        EXPECT_EQ(command["data"].value("command", ""), c.command) << command.dump();
        EXPECT_TRUE(eventually([&] { return reported("Unavailable", from).size() >= 2; }, 15s));
        EXPECT_EQ(reported("Unavailable", from), (std::vector<int>{0, 1}));
        EXPECT_EQ(busSent("agentCommand", busFrom).size(), 1u) << "one command per reset";
        if (c.charging) {
            EXPECT_TRUE(stopCommand(smartFrom)) << "charging is stopped";
            json stop = nextCall("StopTransaction", from);
            EXPECT_EQ(stop["params"].value("reason", ""), c.reason) << stop.dump();
            size_t unplugged = mark();
            station.agent.unplug();
            eventually([&] { return !statuses(unplugged).empty(); });
        } else {
            EXPECT_TRUE(calls("StopTransaction", from).empty());
        }
    }
    // A type outside the enum passes only past the strict layer.
    EXPECT_EQ(rawAnswer("raw-reset", "Reset", R"({"type":"Warm"})"), json::parse(R"([3,"raw-reset",{"status":"Rejected"}])"));
    expectNoValidationFailuresBut("raw-");
}
