// The ocpp program's start-up against the fixture databases and the stand-in
// agent: configuration, state files and stores are read in order, bad values
// are repaired, missing or broken state files give their defaults.
#include "child_process.h"
#include "fixtures.h"
#include "frame.h"
#include "station_agent.h"
#include "station_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

const char *const holmak = "/var/lib/holmak/";
const std::chrono::seconds startupTimeout(30);

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void removeStateFiles()
{
    for (const char *name : {"connectionURL.json", "currentLimit.json", "CacheSizeFile.json", "changeAvailabiltyFile.json",
                             "OfflineStartTxnIdFile.json", "cache.db", "authocache.db", "powerOff.db", "rfid.db"})
        std::remove((std::string(holmak) + name).c_str());
}

class OcppStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        removeStateFiles();
        agent.start();
    }
    void TearDown() override
    {
        ocpp.stop();
        agent.stop();
    }
    void startOcpp()
    {
        logFile = harness::todayLogFile("/var/log/ocpp");
        fromLine = harness::lineCount(logFile);
        ocpp.start({harness::binaryPath("ocpp/ocpp")});
    }
    // Index of the first later log line that matches, or -1.
    long lineOf(const std::string &pattern, std::chrono::milliseconds timeout = startupTimeout)
    {
        std::regex regex(pattern);
        if (!harness::waitForLine(logFile, regex, timeout, fromLine))
            return -1;
        std::vector<std::string> lines = harness::readLines(logFile);
        for (size_t i = fromLine; i < lines.size(); i++)
            if (std::regex_search(lines[i], regex))
                return static_cast<long>(i);
        return -1;
    }

    // Everything logged since this test started the program.
    std::string logSinceStart()
    {
        std::vector<std::string> lines = harness::readLines(logFile);
        std::string text;
        for (size_t i = fromLine; i < lines.size(); i++)
            text += lines[i] + "\n";
        return text;
    }

    standins::StationAgent agent;
    harness::ChildProcess ocpp;
    std::string logFile;
    size_t fromLine = 0;
};

TEST_F(OcppStartup, ReadsTheStationInOrderAndRepairsBadValues)
{
    fixtures::writeAll({{fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval", "abc"},
                        {fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "TopSecret42"},
                        {fixtures::Db::Webconfig, "ocppConfigurations", "LocalAuthorizeOffline", "TRUE"}});
    writeText(std::string(holmak) + "CacheSizeFile.json", "{\"writeCacheSize\": 7, \"readCacheRow\": ");
    writeText(std::string(holmak) + "changeAvailabiltyFile.json", "");
    writeText("/var/log/NQX36-3621000123-diagnostics.json", "old");
    writeText("/var/log/keep.json", "mine");
    startOcpp();

    long repaired = lineOf("UNKOWN HeartbeatInterval value!! Returning to default");
    long languages = lineOf("GetConfigValues.SupportedDisplayLanguages: en/tr/");
    long brokenCache = lineOf("Failed to parse JSON: -3");
    long emptyAvailability = lineOf("changeAvailability data empty");
    long noOverride = lineOf("connectionURL file DOES NOT EXIST");
    long address = lineOf("ocppSettings_centralSystemAddress_array = ws://127.0.0.1:9000/ocpp");
    long backlight = lineOf("GetConfigValues.DisplayBacklight: high");
    long noLimit = lineOf("Current Limit file failed to open. Smartcharge service restarting");
    for (long line : {repaired, languages, brokenCache, emptyAvailability, noOverride, address, backlight, noLimit})
        ASSERT_GE(line, 0) << logSinceStart();
    EXPECT_LT(repaired, languages);
    EXPECT_LT(languages, brokenCache);
    EXPECT_LT(brokenCache, emptyAvailability);
    EXPECT_LT(emptyAvailability, noOverride);
    EXPECT_LT(noOverride, address);
    EXPECT_LT(address, backlight);
    EXPECT_LT(backlight, noLimit);

    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval"), "60");
    EXPECT_EQ(logSinceStart().find("TopSecret42"), std::string::npos);
    EXPECT_EQ(harness::readFile(ocpp.outputFile()).find("TopSecret42"), std::string::npos);
    EXPECT_TRUE(agent.waitFor(standins::receivedFrom("OCPP1.6", "ocppOffline"), 5s));
    auto offline = agent.waitFor(standins::receivedFrom("OCPP1.6", "ocppOffline"), 5s);
    ASSERT_TRUE(offline);
    EXPECT_NE(offline->body.find("true"), std::string::npos) << offline->body;

    for (const char *store : {"cache.db", "authocache.db", "powerOff.db", "rfid.db"})
        EXPECT_TRUE(exists(std::string(holmak) + store)) << store;
    EXPECT_FALSE(exists(std::string(holmak) + "changeAvailabiltyFile.json"));
    EXPECT_FALSE(exists("/var/log/NQX36-3621000123-diagnostics.json"));
    EXPECT_TRUE(exists("/var/log/keep.json"));
    EXPECT_TRUE(harness::waitForLine(harness::commandsLogFile(), std::regex("^systemctl restart smartcharge$"), 5s));
    EXPECT_TRUE(ocpp.running());
}

TEST_F(OcppStartup, OverrideFileAndStoredLimitAreApplied)
{
    fixtures::writeAll();
    writeText(std::string(holmak) + "connectionURL.json", "{\"URL\":\"ws://127.0.0.1:9100/other/CP-OVR\"}");
    writeText(std::string(holmak) + "currentLimit.json", "{\"CurrentLimit\": 3}");
    writeText(std::string(holmak) + "changeAvailabiltyFile.json", "{\"Availability\": \"0\"}");
    startOcpp();

    ASSERT_GE(lineOf("connectionURL file EXIST"), 0) << logSinceStart();
    ASSERT_GE(lineOf("host address : 127.0.0.1"), 0);
    ASSERT_GE(lineOf("port : 9100"), 0);
    ASSERT_GE(lineOf("CurrentLimit_arr: 3"), 0);
    auto command = agent.waitFor(
        [](const standins::Frame &frame) {
            return frame.direction == standins::Frame::Direction::In && frame.peer == "OCPP1.6" &&
                   frame.body.find("\"commandId\": 10") != std::string::npos;
        },
        10s);
    ASSERT_TRUE(command);
    EXPECT_NE(command->body.find("\"payload\": 1\n"), std::string::npos) << command->body;
    EXPECT_EQ(logSinceStart().find("ocppSettings_centralSystemAddress_array"), std::string::npos);
    EXPECT_TRUE(exists(std::string(holmak) + "connectionURL.json")) << "kept until a boot is answered";
    EXPECT_TRUE(ocpp.running());
}

}  // namespace
