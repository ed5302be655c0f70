/*
 * Boots the station against a central system that sets a 300 s heartbeat, then sends tagged
 * requests and picks each answer out of the central system's records by tag alone, so every
 * request within a test needs a different one.
 */
#include "requestStation.h"

using namespace std::chrono_literals;

void RequestStation::startAndBoot()
{
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 300;
    startStation(options);
    ASSERT_TRUE(central.waitForCall("BootNotification", 40s)) << logText();
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s)) << logText();
}

nlohmann::json RequestStation::result(const std::string &action, const nlohmann::json &params, const std::string &tag)
{
    central.call(action, params, tag);
    auto record = central.waitFor([&](const auto &r) { return r.value("tag", "") == tag; }, 20s);
    if (!record) {
        ADD_FAILURE() << tag << ": no answer\n" << logText();
        return nlohmann::json();
    }
    EXPECT_EQ(record->value("event", ""), "commandResult") << record->dump();
    return (*record)["result"];
}
