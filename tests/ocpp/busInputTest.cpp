// Bad input on every channel is logged and skipped, and the program goes on;
// the web-configuration feed carries only its own notices.
#include "fixtures.h"
#include "ocppStation.h"
#include "station_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The tests share one sandbox, so each compares with the count it started with.
long restartsRequested()
{
    std::vector<std::string> log = harness::commandsLog();
    // Only a line equal to the whole command counts, not one that merely contains it.
    return std::count(log.begin(), log.end(), "systemctl restart ocpp");
}

TEST(OcppBusInput, BadFramesAreSkipped)
{
    OcppStation station;
    long restartsBefore = restartsRequested();
    station.startProgram();
    // The first request shows that the program has reached the router before the bad frames are
    // sent.
    ASSERT_TRUE(station.waitForSent("GeneralStatus", 10s));
    // Beyond broken JSON these cover a missing type, values of the wrong kind, an idTag of 31
    // characters and an empty one, and oversized strings. The last entry gives its length of 4
    // because it holds a zero byte, where a plain C string would end.
    const std::string badFrames[] = {
        "not json at all",
        R"({"data":{"value":2}})",
        R"({"type":"pilotState","data":{"value":"abc"}})",
        R"({"type":"Authorize","idTag":"0123456789012345678901234567890"})",
        R"({"type":"Authorize","idTag":""})",
        R"({"type":"currentOfferedEv","data":{"value":{"current":[1],"reason":{}}}})",
        R"({"type":")" + std::string(3000, 't') + "\"}",
        R"({"type":"maximumCurrent","pad":")" + std::string(70000, 'x') + "\"}",
        std::string("\xff\xfe\x00\x01", 4),
    };
    for (const std::string &frame : badFrames)
        station.agent.sendTo("OCPP1.6", frame);
    // Only three of the frames are matched to a log line; for the others the proof is that the
    // program still answers below.
    EXPECT_TRUE(station.waitForLog("Failed to parse JSON", 5s));
    EXPECT_TRUE(station.waitForLog("not a whole number: abc", 5s));
    EXPECT_TRUE(station.waitForLog("idTag longer than 20", 5s));

    // A notice published before the program has subscribed would not reach it.
    ASSERT_TRUE(station.webconfig->waitForSubscribers(1, 5s));
    station.webconfig->publishFrame("{{{");
    // Well-formed, but a card message has no place on this feed and must be refused by its type.
    station.webconfig->publishFrame(R"({"type":"Authorize","idTag":"feedcard"})");
    EXPECT_TRUE(station.waitForLog("\"Authorize\" is no configuration notice", 5s));

    // Counted before the request, so an earlier ocppDisconnected cannot pass for the answer.
    size_t from = station.agent.frameCount();
    station.agent.sendTo("OCPP1.6", R"({"type":"getOcppConnectionStatus"})");
    EXPECT_TRUE(station.waitForSent("ocppDisconnected", 5s, from)) << "the program still answers";
    EXPECT_TRUE(station.program.running());
    EXPECT_EQ(restartsRequested(), restartsBefore);
}

TEST(OcppBusInput, InterfacesUpdateRestartsTheProgram)
{
    OcppStation station;
    long restartsBefore = restartsRequested();
    station.startProgram();
    ASSERT_TRUE(station.webconfig->waitForSubscribers(1, 10s));
    station.webconfig->publish("interfacesUpdate");
    // Polls for at most 50 times 100 ms, about 5 s, and stops as soon as the count moves.
    for (int i = 0; i < 50 && restartsRequested() == restartsBefore; i++)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(restartsRequested(), restartsBefore + 1);
}

TEST(OcppBusInput, OcppUpdateRereadsTheModeWhileOffAndRestartsWhileOn)
{
    OcppStation station;
    // Must come after the station is built, whose constructor writes the fixture databases, and
    // before the program starts and reads the mode.
    fixtures::apply({{fixtures::Db::Webconfig, "authorizationMode", "mode", "acceptAll"}});
    long restartsBefore = restartsRequested();
    station.startProgram();
    ASSERT_TRUE(station.waitForLog("Column mode\\(0\\): 'acceptAll'", 10s));
    ASSERT_TRUE(station.webconfig->waitForSubscribers(1, 10s));
    station.webconfig->update({{fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"}}, "ocppUpdate");
    EXPECT_TRUE(station.waitForLog("Column mode\\(0\\): 'ocppList'", 5s));
    // The mode in force when the notice came was still acceptAll, so the new one is only read in.
    EXPECT_EQ(restartsRequested(), restartsBefore);

    // The same notice without another change: ocppList is now the loaded mode, and this time a
    // restart must follow.
    station.webconfig->publish("ocppUpdate");
    for (int i = 0; i < 50 && restartsRequested() == restartsBefore; i++)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(restartsRequested(), restartsBefore + 1);
}

}  // namespace
