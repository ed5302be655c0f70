// Settings an energy manager writes go to the agent; the gateway takes them
// up only from the agent's echo.
#include <cerrno>
#include <gtest/gtest.h>

#include "gateway_station.h"

using namespace gateway;

namespace {

// Gives each test its own station and connected client. The long fail-safe timeout keeps the
// watchdog from stepping in while a test sends nothing.
class Settings : public testing::Test {
protected:
    // Must stay declared before the client: the client connects in its constructor and needs a
    // listening gateway, and destruction in reverse order disconnects it before the gateway stops.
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
    // The forwarded messages are compared as a list, so their order counts too: the current from
    // register 2000 comes before the timeout from 2002.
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
             // The two values land on 2001 and 2002, so 40 is the timeout.
             const uint16_t values[] = {0, 40};
             uint16_t read[1];
             // Function 23 answers the number of registers read, not written, so success is the 1
             // requested from address 0.
             return modbus_write_and_read_registers(c.context(), 2001, 2, values, 0, 1, read) == 1;
         },
         {setting("failsafeTimeout", 40)}},
    };
    for (const Case &c : cases) {
        // Counted before the write, so messages of earlier cases stay out of the comparison.
        size_t from = station.agent.frameCount();
        ASSERT_TRUE(c.write(client)) << c.what;
        EXPECT_EQ(sentAfter(from, c.forwarded.size()), c.forwarded) << c.what;
    }

    // Registers outside the settings are kept but not forwarded.
    size_t from = station.agent.frameCount();
    ASSERT_TRUE(client.write(1999, uint16_t(5)));
    ASSERT_TRUE(client.write(5005, uint16_t(5)));
    // This write marks the end of the other two: they came first on the same connection, so a
    // message caused by them would add to the single one expected here.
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
    // Seeing the message arrive first ties the missing log line below to the missing echo and not
    // to a write that got lost.
    ASSERT_TRUE(station.waitForSent("failsafeTimeout", 5s));
    EXPECT_FALSE(station.waitForLog("failsafe check period: 20", 1500ms, fromLine));

    station.agent.setAnswer("failsafeTimeout", {true, 0ms});
    ASSERT_TRUE(client.write(2002, uint16_t(30)));
    // In this test the expected period is half the timeout: 30 gives 15 here, and 40 would have
    // given the 20 that must not appear above.
    EXPECT_TRUE(station.waitForLog("failsafe check period: 15", 5s, fromLine));

    // A setting the agent changes by itself reaches the register.
    station.agent.sendTo("REGBRIDGE", setting("regbridgeCurrent", 13));
    // No client wrote this value; the register changes through the agent's message alone.
    EXPECT_EQ(waitForHoldings(client, 5004, {13}), std::vector<uint16_t>{13});
    station.agent.sendTo("REGBRIDGE", setting("failsafeCurrent", 7));
    EXPECT_EQ(waitForHoldings(client, 2000, {7}), std::vector<uint16_t>{7});
}

namespace {

// One write as an energy manager sends it: function 6, 16 or 23 from the address.
bool writeWith(ModbusClient &client, int function, int address, const std::vector<uint16_t> &values)
{
    // Function 6 carries one register, so only the first value is used, and at() throws if there
    // is none.
    if (function == 6)
        return client.write(address, values.at(0));
    if (function == 16)
        return client.write(address, values);
    // Function 23 has to read something as well, so one register from address 0 is fetched and
    // ignored. Every function number other than 6 and 16 ends up here.
    uint16_t read[1];
    int count = static_cast<int>(values.size());
    return modbus_write_and_read_registers(client.context(), address, count, values.data(), 0, 1, read) == 1;
}

}  // namespace

TEST_F(Settings, SettingsOutOfBoundsGetIllegalDataValueAndNothingIsForwarded)
{
    // The fixture station's maximum current is 32 A. A short timeout taken up
    // from the echo would let the watchdog step in: the agent keeps it.
    station.agent.setAnswer("failsafeTimeout", {false, 0ms});
    struct Case {
        int function;
        int address;
        std::vector<uint16_t> values;
        std::vector<std::string> forwarded;  // empty: refused with exception 03
    };
    // The fifth value falls on 5000 + 4 = 5004 and is one above the maximum of 32; the zeros
    // around it belong to other registers.
    const std::vector<uint16_t> tenAround5004 = {0, 0, 0, 0, 33, 0, 0, 0, 0, 0};
    // The rows sit on the limits: a fail-safe current is 0 or 6 to 32, so 5 and 33 are refused,
    // and a timeout is at least 1. One bad value refuses the whole write: {8, 0, 0} does not even
    // forward the valid 8.
    const Case cases[] = {
        {6, 2000, {0}, {setting("failsafeCurrent", 0)}},
        {6, 2000, {6}, {setting("failsafeCurrent", 6)}},
        {6, 2000, {5}, {}},
        {6, 2000, {33}, {}},
        {6, 5004, {32}, {setting("regbridgeCurrent", 32)}},
        {6, 5004, {65535}, {}},
        {6, 2002, {1}, {setting("failsafeTimeout", 1)}},
        {6, 2002, {0}, {}},
        {16, 2000, {6, 0, 1}, {setting("failsafeCurrent", 6), setting("failsafeTimeout", 1)}},
        {16, 2000, {8, 0, 0}, {}},
        {16, 1999, {0, 65535}, {}},
        {16, 5000, tenAround5004, {}},
        {23, 5004, {16}, {setting("regbridgeCurrent", 16)}},
        {23, 5004, {65535}, {}},
        {23, 2001, {0, 0}, {}},
        {23, 2000, {40, 0, 30}, {}},
    };
    for (const Case &c : cases) {
        std::string what = "function " + std::to_string(c.function) + " at " + std::to_string(c.address) +
                           " with " + std::to_string(c.values.size()) + " values from " + std::to_string(c.values[0]);
        // Four registers from 1999 cover the fail-safe settings and the neighbour that one case
        // starts from.
        std::vector<uint16_t> before = client.holdings(1999, 4);
        size_t from = station.agent.frameCount();
        bool refused = c.forwarded.empty();
        // Cleared so that the exception of an earlier refused case can't pass for this one's.
        errno = 0;
        EXPECT_EQ(writeWith(client, c.function, c.address, c.values), !refused) << what;
        if (refused) {
            EXPECT_EQ(errno, EMBXILVAL) << what;
            EXPECT_EQ(client.holdings(1999, 4), before) << what << ": nothing written";
        }
        EXPECT_EQ(sentAfter(from, c.forwarded.size()), c.forwarded) << what;
    }
}
