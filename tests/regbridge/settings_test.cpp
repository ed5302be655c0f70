// Settings an energy manager writes go to the agent; the gateway takes them
// up only from the agent's echo.
#include <gtest/gtest.h>

#include "gateway_station.h"

using namespace gateway;

namespace {

class Settings : public testing::Test {
protected:
    GatewayStation station{{{chargePoint("failsafeTimeout", "600")}}};
    ModbusClient client;

    std::vector<std::string> sentAfter(size_t from, size_t expected)
    {
        return station.settingsSentAfter(from, expected, 5s);
    }
};

}  // namespace

TEST_F(Settings, EveryWriteFunctionForwardsEachSettingItCovers)
{
    struct Case {
        const char *what;
        std::function<bool(ModbusClient &)> write;
        std::vector<std::string> forwarded;
    };
    const Case cases[] = {
        {"function 6 on the fail-safe current", [](ModbusClient &c) { return c.write(2000, uint16_t(10)); },
         {setting("failsafeCurrent", 10)}},
        {"function 16 over 2000 to 2002", [](ModbusClient &c) { return c.write(2000, {8, 0, 30}); },
         {setting("failsafeCurrent", 8), setting("failsafeTimeout", 30)}},
        {"function 16 from 5000, ten registers",
         [](ModbusClient &c) { return c.write(5000, {0, 0, 0, 0, 20, 0, 0, 0, 0, 0}); },
         {setting("regbridgeCurrent", 20)}},
        {"function 23 writing 2001 and 2002",
         [](ModbusClient &c) {
             const uint16_t values[] = {0, 40};
             uint16_t read[1];
             return modbus_write_and_read_registers(c.context(), 2001, 2, values, 0, 1, read) == 1;
         },
         {setting("failsafeTimeout", 40)}},
    };
    for (const Case &c : cases) {
        size_t from = station.agent.frameCount();
        ASSERT_TRUE(c.write(client)) << c.what;
        EXPECT_EQ(sentAfter(from, c.forwarded.size()), c.forwarded) << c.what;
    }

    // Registers outside the settings are kept but not forwarded.
    size_t from = station.agent.frameCount();
    ASSERT_TRUE(client.write(1999, uint16_t(5)));
    ASSERT_TRUE(client.write(5005, uint16_t(5)));
    ASSERT_TRUE(client.write(2000, uint16_t(12)));
    EXPECT_EQ(sentAfter(from, 1), std::vector<std::string>{setting("failsafeCurrent", 12)});
    EXPECT_EQ(client.holdings(1999, 1), std::vector<uint16_t>{5});
}

TEST_F(Settings, TheAgentsEchoIsWhatTheGatewayApplies)
{
    // Without an echo the check period stays; with it, the period follows.
    station.agent.setAnswer("failsafeTimeout", {false, 0ms});
    size_t fromLine = station.logLines();
    ASSERT_TRUE(client.write(2002, uint16_t(40)));
    ASSERT_TRUE(station.waitForSent("failsafeTimeout", 5s));
    EXPECT_FALSE(station.waitForLog("failsafe check period: 20", 1500ms, fromLine));

    station.agent.setAnswer("failsafeTimeout", {true, 0ms});
    ASSERT_TRUE(client.write(2002, uint16_t(30)));
    EXPECT_TRUE(station.waitForLog("failsafe check period: 15", 5s, fromLine));

    // A setting the agent changes by itself reaches the register.
    station.agent.sendTo("REGBRIDGE", setting("regbridgeCurrent", 13));
    EXPECT_EQ(waitForHoldings(client, 5004, {13}), std::vector<uint16_t>{13});
    station.agent.sendTo("REGBRIDGE", setting("failsafeCurrent", 7));
    EXPECT_EQ(waitForHoldings(client, 2000, {7}), std::vector<uint16_t>{7});
}
