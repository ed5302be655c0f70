// The ocpp program's start-up against the fixture databases and the stand-in
// agent: configuration, state files and stores are read in order, bad values
// are repaired, missing or broken state files give their defaults.
#include "fixtures.h"
#include "ocppStation.h"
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

// The temporary stream closes at the end of the statement, so the text is written out before the
// program is started. Old content is replaced.
void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Clears what an earlier run left at these fixed paths. The result of remove is ignored, because a
// file that is already absent is just as good.
void removeStateFiles()
{
    for (const char *name : {"connectionURL.json", "currentLimit.json", "CacheSizeFile.json", "changeAvailabiltyFile.json",
                             "OfflineStartTxnIdFile.json", "cache.db", "authocache.db", "powerOff.db", "rfid.db"})
        std::remove((std::string(holmak) + name).c_str());
}

// Index of the first line of the day log that matches, waiting up to the timeout; -1 when none.
long lineOf(const OcppStation &station, const std::string &pattern,
            std::chrono::milliseconds timeout = startupTimeout)
{
    // The pattern is a regular expression, so a dot in it matches any character. The file is read
    // again after the wait, and the first matching line gives the index, even if the text is
    // logged again later.
    std::regex regex(pattern);
    if (!harness::waitForLine(station.logFile, regex, timeout))
        return -1;
    std::vector<std::string> lines = harness::readLines(station.logFile);
    for (size_t i = 0; i < lines.size(); i++)
        if (std::regex_search(lines[i], regex))
            return static_cast<long>(i);
    return -1;
}

// The station is built before SetUp runs, and the program starts only inside each test. State
// files are thus removed first, then written by the test, then read by the program.
class OcppStartup : public ::testing::Test {
protected:
    void SetUp() override { removeStateFiles(); }

    OcppStation station; // fixture databases, stand-in agent, a fresh day log
};

// Plants bad settings and damaged state files, starts the program once, and then checks the order
// of its log, the repaired value and the files left behind.
TEST_F(OcppStartup, ReadsTheStationInOrderAndRepairsBadValues)
{
    fixtures::apply({{fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval", "abc"},
                        {fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "TopSecret42"},
                        {fixtures::Db::Webconfig, "ocppConfigurations", "LocalAuthorizeOffline", "TRUE"}});
    // Two different kinds of damage: JSON cut off in the middle, which must be logged as a parse
    // error, and an empty file, which has a message of its own.
    writeText(std::string(holmak) + "CacheSizeFile.json", "{\"writeCacheSize\": 7, \"readCacheRow\": ");
    writeText(std::string(holmak) + "changeAvailabiltyFile.json", "");
    // A pair for the clean-up: the diagnostics file must be gone after the start, while the
    // unrelated JSON beside it must survive.
    writeText("/var/log/NQX36-3621000123-diagnostics.json", "old");
    writeText("/var/log/keep.json", "mine");
    station.startProgram();

    long repaired = lineOf(station, "UNKOWN HeartbeatInterval value!! Returning to default");
    long languages = lineOf(station, "GetConfigValues.SupportedDisplayLanguages: en/tr/");
    long brokenCache = lineOf(station, "Failed to parse JSON: -3");
    long emptyAvailability = lineOf(station, "changeAvailability data empty");
    long noOverride = lineOf(station, "connectionURL file DOES NOT EXIST");
    long address = lineOf(station, "ocppSettings_centralSystemAddress_array = ws://127.0.0.1:9000/ocpp");
    long backlight = lineOf(station, "GetConfigValues.DisplayBacklight: high");
    long noLimit = lineOf(station, "Current Limit file failed to open. Smartcharge service restarting");
    // Every line must be found before the order is compared. A missing one is -1, which would pass
    // as "earlier": -1 < 12 holds although nothing was logged.
    for (long line : {repaired, languages, brokenCache, emptyAvailability, noOverride, address, backlight, noLimit})
        ASSERT_GE(line, 0) << harness::readFile(station.logFile);
    EXPECT_LT(repaired, languages);
    EXPECT_LT(languages, brokenCache);
    EXPECT_LT(brokenCache, emptyAvailability);
    EXPECT_LT(emptyAvailability, noOverride);
    EXPECT_LT(noOverride, address);
    EXPECT_LT(address, backlight);
    EXPECT_LT(backlight, noLimit);

    // The repair has to reach the database, not just the running program: "abc" is replaced by
    // "60".
    EXPECT_EQ(fixtures::read(fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval"), "60");
    // The password was put into the database above, so the program had it to read; it must show up
    // neither in the day log nor in the program's own output.
    EXPECT_EQ(harness::readFile(station.logFile).find("TopSecret42"), std::string::npos);
    EXPECT_EQ(harness::readFile(station.program.outputFile()).find("TopSecret42"), std::string::npos);
    auto offline = station.agent.waitFor(standins::receivedFrom("OCPP1.6", "ocppOffline"), 5s);
    ASSERT_TRUE(offline);
    EXPECT_NE(offline->body.find("true"), std::string::npos) << offline->body;

    // SetUp removed these stores, so finding them shows that this start created them.
    for (const char *store : {"cache.db", "authocache.db", "powerOff.db", "rfid.db"})
        EXPECT_TRUE(exists(std::string(holmak) + store)) << store;
    EXPECT_FALSE(exists(std::string(holmak) + "changeAvailabiltyFile.json"));
    EXPECT_FALSE(exists("/var/log/NQX36-3621000123-diagnostics.json"));
    EXPECT_TRUE(exists("/var/log/keep.json"));
    // The log line about the restart is not enough; the command itself must have been issued. The
    // anchors demand exactly this command on the line.
    EXPECT_TRUE(harness::waitForLine(harness::commandsLogFile(), std::regex("^systemctl restart smartcharge$"), 5s));
    EXPECT_TRUE(station.program.running());
}

// The counterpart with well-formed files: each stored value must be read and used in place of the
// default.
TEST_F(OcppStartup, OverrideFileAndStoredLimitAreApplied)
{
    writeText(std::string(holmak) + "connectionURL.json", "{\"URL\":\"ws://127.0.0.1:9100/other/CP-OVR\"}");
    writeText(std::string(holmak) + "currentLimit.json", "{\"CurrentLimit\": 3}");
    writeText(std::string(holmak) + "changeAvailabiltyFile.json", "{\"Availability\": \"0\"}");
    station.startProgram();

    ASSERT_GE(lineOf(station, "connectionURL file EXIST"), 0) << harness::readFile(station.logFile);
    ASSERT_GE(lineOf(station, "host address : 127.0.0.1"), 0);
    ASSERT_GE(lineOf(station, "port : 9100"), 0);
    ASSERT_GE(lineOf(station, "CurrentLimit_arr: 3"), 0);
    // Selected by its body text, since the sender alone would not single out this command.
    auto command = station.agent.waitFor(
        [](const standins::Frame &frame) {
            return frame.direction == standins::Frame::Direction::In && frame.peer == "OCPP1.6" &&
                   frame.body.find("\"commandId\": 10") != std::string::npos;
        },
        10s);
    ASSERT_TRUE(command);
    // The newline is part of the check: without it a payload of 10 would match as well.
    EXPECT_NE(command->body.find("\"payload\": 1\n"), std::string::npos) << command->body;
    // The address in the database must not be read when an override exists. The other test shows
    // that its line comes before the current limit is handled, so once "CurrentLimit_arr" has
    // appeared, its absence means something.
    EXPECT_EQ(harness::readFile(station.logFile).find("ocppSettings_centralSystemAddress_array"), std::string::npos);
    EXPECT_TRUE(exists(std::string(holmak) + "connectionURL.json")) << "kept until a boot is answered";
    EXPECT_TRUE(station.program.running());
}

}  // namespace
