// The program's start in the sandbox: its requests to the station agent, in order,
// and the power-board commands once the station has answered.
#include "ocppStation.h"
#include "station_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(OcppStartup, RequestsInOrderThenBoardCommands)
{
    OcppStation station;
    station.startProgram();
    // Every answer comes at once; the waits still sleep 1 + 5 + 5 + 1 s between asking and looking.
    ASSERT_TRUE(station.waitForSentCount("command", 5, 30s));

    std::vector<std::string> types;
    std::vector<nlohmann::json> commands;
    for (const std::string &body : station.sentBodies()) {
        nlohmann::json message = nlohmann::json::parse(body);
        types.push_back(message.at("type"));
        if (types.back() == "command")
            commands.push_back(message.at("data"));
    }
    // Each load of the configuration keys tells the agent whether offline authorisation applies.
    EXPECT_EQ(types, (std::vector<std::string>{"ocppOffline", "GeneralStatus", "cellularRequest", "serialRequest",
                                               "acpwVersionRequest", "ocppOffline", "command", "command", "command",
                                               "command", "command"}));
    ASSERT_EQ(commands.size(), 5u);
    const int expected[] = {3, 20, 13, 24, 37};
    for (size_t i = 0; i < commands.size(); i++) {
        EXPECT_EQ(commands[i].at("commandId"), expected[i]);
        EXPECT_EQ(commands[i].at("payload"), "");
    }
    EXPECT_TRUE(station.waitForLog("acpwVersionResponse geldi", 1s));
    std::vector<std::string> commandsLog = harness::commandsLog();
    EXPECT_NE(std::find(commandsLog.begin(), commandsLog.end(), "timedatectl set-ntp 1"), commandsLog.end());
}

TEST(OcppStartup, WaitsWhileTheStationInitializes)
{
    OcppStation station;
    station.agent.updateState([](standins::AgentState &state) { state.stationStatus = "Initializing"; });
    station.startProgram();
    ASSERT_TRUE(station.waitForLog("initializing\\.\\.\\.", 10s));
    size_t from = station.agent.frameCount();
    // The eleventh pass asks for the status again.
    ASSERT_TRUE(station.waitForSent("GeneralStatus", 15s, from));
    EXPECT_FALSE(station.waitForSent("cellularRequest", 0s));
    station.agent.sendStationStatus("Normal");
    EXPECT_TRUE(station.waitForSent("cellularRequest", 5s));
}

}  // namespace
