// The fail-safe watchdog against the running gateway: with a fail-safe
// timeout of 4 s it checks every 3 s.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "gateway_station.h"
#include "station_files.h"

using namespace gateway;

namespace {

const std::vector<fixtures::Override> kFastWatchdog = {
    chargePoint("failsafeTimeout", "4"), chargePoint("failsafeCurrent", "6"), chargePoint("regbridgeCurrent", "32")};

}  // namespace

TEST(Watchdog, ClientWritingOnTimeIsNeverCutOffAndASilentOneRestartsTheGateway)
{
    GatewayStation station({kFastWatchdog, true});
    size_t fromLine = 0;
    {
        ModbusClient client;
        // A check every 3 s; writing every second keeps the client alive
        // through three checks.
        for (int second = 0; second < 8; ++second) {
            ASSERT_TRUE(client.write(6000, uint16_t(1)));
            std::this_thread::sleep_for(1s);
        }
        EXPECT_TRUE(station.sentBodies("regbridgeCurrent").empty());
        EXPECT_EQ(station.restartCount(), 0u);
        fromLine = station.logLines();
        size_t commandsFrom = harness::lineCount(harness::commandsLogFile());

        // Silent from now on, still connected: the second silent check falls back.
        auto fallback = station.waitForSent("regbridgeCurrent", 10s);
        ASSERT_TRUE(fallback);
        EXPECT_EQ(fallback->body, setting("regbridgeCurrent", 6));
        EXPECT_TRUE(station.waitForLog("failsafe active", 2s, fromLine));
        EXPECT_TRUE(harness::waitForLine(harness::commandsLogFile(), std::regex(kRestartCommand), 5s, commandsFrom));
        // The service manager starts a fresh gateway.
        EXPECT_TRUE(station.waitForLog("initialized logging", 10s, fromLine));
    }
    EXPECT_TRUE(station.waitForLog("listening to modbus socket", 10s, fromLine));
    ModbusClient fresh;
    EXPECT_EQ(fresh.holdings(2000, 1), std::vector<uint16_t>{6});
}

TEST(Watchdog, WithoutAClientTheFallbackIsSentButNothingRestarts)
{
    GatewayStation station({kFastWatchdog});
    // Not echoed, so every silent check sends the fallback again.
    station.agent.setAnswer("regbridgeCurrent", {false, 0ms});
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (station.sentBodies("regbridgeCurrent").size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(station.sentBodies("regbridgeCurrent"),
              (std::vector<std::string>{setting("regbridgeCurrent", 6), setting("regbridgeCurrent", 6)}));
    EXPECT_EQ(station.restartCount(), 0u);
    EXPECT_TRUE(station.program.running());
}

TEST(Watchdog, EchoedFallbackEndsTheMessages)
{
    GatewayStation station({kFastWatchdog});
    ASSERT_TRUE(station.waitForSent("regbridgeCurrent", 10s));
    ModbusClient client;
    EXPECT_EQ(waitForHoldings(client, 5004, {6}), std::vector<uint16_t>{6});
    // The agent now reports the fail-safe current as the limit: no more messages.
    size_t from = station.agent.frameCount();
    std::this_thread::sleep_for(3500ms);
    EXPECT_TRUE(station.settingsSentAfter(from, 0, 0ms).empty());
}
