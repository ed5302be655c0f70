// ChangeAvailability for connector 0 and 1, Inoperative and Operative, idle
// and during an authorised session: the answer, the StatusNotifications, the
// bus message and the availability file; a scheduled change applies when
// the session ends.
#include "availabilityStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

TEST_F(AvailabilityStation, ConnectorTypeAndSession)
{
    startOnline();
    // The program knows the vehicle is gone, so Operative reports the connector itself again.
    settleUnplugged();
    struct Case {
        bool charging;           // an authorised, charging session when the request comes
        int connectorId;
        const char *type;
        const char *status;
        std::vector<int> unavailable;  // reported at once
        std::vector<int> available;
        const char *bus;         // ChangeAvailability status on the bus at once; "" none
        const char *file;
    } cases[] = {
        {false, 0, "Inoperative", "Accepted", {0, 1}, {}, "Inoperative", "0"},
        {false, 1, "Operative", "Accepted", {}, {0, 1}, "Operative", "1"},
        {false, 1, "Inoperative", "Accepted", {0, 1}, {}, "Inoperative", "0"},
        {false, 0, "Operative", "Accepted", {}, {0, 1}, "Operative", "1"},
        {true, 1, "Inoperative", "Scheduled", {}, {}, "", "0"},
        {false, 1, "Operative", "Accepted", {}, {0, 1}, "Operative", "1"},
        {true, 0, "Inoperative", "Scheduled", {}, {}, "", "0"},
        {false, 0, "Operative", "Accepted", {}, {0, 1}, "Operative", "1"},
        {true, 0, "Operative", "Accepted", {}, {0}, "Operative", "1"},
        {true, 1, "Operative", "Accepted", {}, {0}, "Operative", "1"},
        {false, 2, "Inoperative", "Rejected", {}, {}, "", "1"},
        {true, 2, "Operative", "Rejected", {}, {}, "", "1"},
    };
    int n = 0;
    bool sessionOpen = false;
    for (const Case &c : cases) {
        std::string tag = "avail-" + std::to_string(n++);
        SCOPED_TRACE(tag + ": connector " + std::to_string(c.connectorId) + " " + c.type +
                     (c.charging ? " while charging" : " idle"));
        if (c.charging && !sessionOpen) {
            ASSERT_FALSE(chargeWith("AVAIL" + std::to_string(n)).empty());
            sessionOpen = true;
        }
        size_t from = mark();
        size_t busFrom = station.agent.frameCount();
        EXPECT_EQ(answer("ChangeAvailability", {{"connectorId", c.connectorId}, {"type", c.type}}, tag).value("status", ""),
                  c.status);
        if (*c.bus) {
            json bus = nextBus("ChangeAvailability", busFrom, 10s);
            EXPECT_EQ(bus.value("status", ""), c.bus) << bus.dump();
            EXPECT_EQ(bus.value("connectorId", ""), "1") << bus.dump();
        }
        size_t expected = c.unavailable.size() + c.available.size();
        eventually([&] { return reported("Unavailable", from).size() + reported("Available", from).size() >= expected; });
        EXPECT_EQ(reported("Unavailable", from), c.unavailable);
        EXPECT_EQ(reported("Available", from), c.available);
        EXPECT_EQ(availabilityFile(), c.file);
        if (!*c.bus) {
            EXPECT_TRUE(busSent("ChangeAvailability", busFrom).empty());
        }
        if (std::string(c.status) == "Scheduled") {
            // The session goes on; once it ends the change applies.
            EXPECT_TRUE(calls("StopTransaction", from).empty());
            size_t ended = mark();
            size_t endedBus = station.agent.frameCount();
            station.agent.unplug();
            sessionOpen = false;
            json bus = nextBus("ChangeAvailability", endedBus, 15s);
            EXPECT_EQ(bus.value("status", ""), "Inoperative") << bus.dump();
            EXPECT_TRUE(eventually([&] { return reported("Unavailable", ended).size() >= 2; }));
            EXPECT_EQ(reported("Unavailable", ended), (std::vector<int>{0, 1}));
            EXPECT_EQ(availabilityFile(), "0");
        }
    }
    if (sessionOpen) {
        size_t from = mark();
        station.agent.unplug();
        EXPECT_EQ(nextCall("StopTransaction", from)["params"].value("reason", ""), "EVDisconnected")
            << "Operative leaves the session alone";
    }
    expectNoValidationFailures();
}
