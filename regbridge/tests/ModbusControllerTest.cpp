/*
 * Drives a ModbusController through its setters and reads the result back as raw registers, with
 * no client involved. The fixture gives each test a fresh controller on a fake bus, and its helper
 * collects consecutive input registers so that values spread over several of them can be compared
 * whole. The expected numbers pin down word order, scaling, truncation and what a change of state
 * resets.
 */
#include <gtest/gtest.h>

#include "ModbusController.h"
#include "TestStation.h"

using namespace RegisterMap;

namespace {

class ModbusControllerTest : public testing::Test {
protected:
    FakeBus bus;
    ModbusController modbus{bus, ModbusEndpoint{"127.0.0.1", 0}};

    std::vector<uint16_t> inputs(int first, int count)
    {
        std::vector<uint16_t> values;
        for (int address = first; address < first + count; ++address)
            values.push_back(modbus.inputRegister(address));
        return values;
    }
};

}

TEST_F(ModbusControllerTest, DateAndTimePairsHighWordFirst)
{
    // As digits the date is 241215 = 3 * 65536 + 44607 and the time 90507 = 1 * 65536 + 24971.
    modbus.writeDateTime(1734253507);  // 15 December 2024 09:05:07 UTC
    EXPECT_EQ(inputs(LOCAL_DATE, 2), (std::vector<uint16_t>{3, 44607}));
    EXPECT_EQ(inputs(LOCAL_TIME, 2), (std::vector<uint16_t>{1, 24971}));
}

TEST_F(ModbusControllerTest, TextsOneCharacterPerRegisterCutAndZeroFilled)
{
    // The text behind the serial number goes in first: it starts at register 130, right after the
    // serial number's 30, so a copy that ran past its end would overwrite NEXT.
    modbus.setChargePointId("NEXT");
    modbus.setSerialNumber("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");  // 35 characters
    EXPECT_EQ(inputs(100, 30), textRegisters("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30));
    EXPECT_EQ(inputs(130, 4), textRegisters("NEXT", 4));

    // The shorter text has to clear the 20 registers still holding letters of the longer one.
    modbus.setSerialNumber("0123456789");
    EXPECT_EQ(inputs(100, 30), textRegisters("0123456789", 30));

    modbus.setVersionText("H1.4", "C2.1");
    EXPECT_EQ(inputs(230, 60), textRegisters("H1.4-C2.1", 60));
    // A sign-extended char would show up here as 0xffc3 instead of 0xc3.
    modbus.setModel("\xc3\xa9");  // bytes, not characters of a code page
    EXPECT_EQ(inputs(210, 3), (std::vector<uint16_t>{0xc3, 0xa9, 0}));
}

TEST_F(ModbusControllerTest, ConnectorStatusOutsideTheTableKeepsStatusButTakesVendorCode)
{
    modbus.setConnectorStatus(2, -1);
    EXPECT_EQ(inputs(CONNECTOR_STATUS, 2), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(inputs(VENDOR_ERROR_CODE, 2), (std::vector<uint16_t>{0xffff, 0xffff}));

    // 9 is not accepted as a status, so the pair from the first call stays, while 77 still
    // replaces both words of the vendor code.
    modbus.setConnectorStatus(9, 77);
    EXPECT_EQ(inputs(CONNECTOR_STATUS, 2), (std::vector<uint16_t>{2, 1}));
    EXPECT_EQ(inputs(VENDOR_ERROR_CODE, 2), (std::vector<uint16_t>{0, 77}));

    modbus.setConnectorStatus(8, 0);
    EXPECT_EQ(inputs(CONNECTOR_STATUS, 2), (std::vector<uint16_t>{8, 0}));
}

TEST_F(ModbusControllerTest, MaximumCurrentAlsoGivesThePower)
{
    modbus.setMaximumCurrent(16);
    EXPECT_EQ(modbus.inputRegister(MAXIMUM_CURRENT), 16);
    EXPECT_EQ(inputs(MAXIMUM_POWER, 2), (std::vector<uint16_t>{0, 3680}));
    // 400 * 230 = 92000 no longer fits in one register, so the high word becomes 1 and the low
    // word 26464.
    modbus.setMaximumCurrent(400);
    EXPECT_EQ(inputs(MAXIMUM_POWER, 2), (std::vector<uint16_t>{1, 92000 - 65536}));
}

TEST_F(ModbusControllerTest, MeterValuesScaledAndSummed)
{
    modbus.setMeterValues(123456789, {10, 11, 12}, {70000, 2310, -10}, {230500, 231000, 229400});
    // kWh: 123456792 Wh after the float conversion.
    EXPECT_EQ(inputs(ACTIVE_ENERGY, 2), (std::vector<uint16_t>{1, 123457 - 65536}));
    // Currents and voltages have their value in the first register and zero in the second, whereas
    // energy and power put the high word first.
    EXPECT_EQ(inputs(CURRENT_L1, 6), (std::vector<uint16_t>{10, 0, 11, 0, 12, 0}));
    EXPECT_EQ(inputs(VOLTAGE_L1, 6), (std::vector<uint16_t>{231, 0, 231, 0, 229, 0}));
    EXPECT_EQ(inputs(ACTIVE_POWER_L1, 2), (std::vector<uint16_t>{1, 70000 - 65536}));
    // -10 in 32-bit two's complement is 0xfffffff6, split into its two halves.
    EXPECT_EQ(inputs(ACTIVE_POWER_L1 + 8, 2), (std::vector<uint16_t>{0xffff, 0xfff6}));
    // The total is signed as well: 70000 + 2310 - 10 = 72300.
    EXPECT_EQ(inputs(TOTAL_ACTIVE_POWER, 2), (std::vector<uint16_t>{1, 72300 - 65536}));
}

TEST_F(ModbusControllerTest, SessionStopClearsEnergyOfferedCurrentAndStart)
{
    modbus.setOfferedCurrent(16);
    modbus.setSessionDuration(3600);
    modbus.setSessionValues(1734253507, 0, 1000, 71000, 0);
    EXPECT_EQ(inputs(SESSION_ENERGY, 2), (std::vector<uint16_t>{1, 70000 - 65536}));
    EXPECT_EQ(inputs(SESSION_START, 2), (std::vector<uint16_t>{1, 24971}));
    EXPECT_EQ(inputs(SESSION_END, 2), (std::vector<uint16_t>{0, 0}));

    // The end, 10:05:07, becomes 100507. The duration set before is the one session value here
    // that outlives the stop.
    modbus.setSessionValues(1734253507, 1734257107, 1000, 71000, 1);  // Stopped an hour later
    EXPECT_EQ(inputs(SESSION_ENERGY, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(modbus.inputRegister(OFFERED_CURRENT), 0);
    EXPECT_EQ(inputs(SESSION_START, 2), (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(inputs(SESSION_END, 2), (std::vector<uint16_t>{1, 100507 - 65536}));
    EXPECT_EQ(inputs(SESSION_DURATION, 2), (std::vector<uint16_t>{0, 3600}));
}

TEST_F(ModbusControllerTest, SixteenBitRegistersTakeTheLowBits)
{
    modbus.setPhaseType(70000);
    EXPECT_EQ(modbus.inputRegister(PHASE_TYPE), 70000 - 65536);
    modbus.setFailsafeCurrent(-1);
    EXPECT_EQ(modbus.holdingRegister(FAILSAFE_CURRENT), 0xffff);
}

TEST_F(ModbusControllerTest, AliveWordIsTakenAndCleared)
{
    modbus.setAliveWord(1);
    EXPECT_EQ(modbus.takeAliveWord(), 1);
    EXPECT_EQ(modbus.holdingRegister(ALIVE_WORD), 0);
    EXPECT_EQ(modbus.takeAliveWord(), 0);
}

TEST_F(ModbusControllerTest, ClockJumpsOfMoreThanTwoSecondsEitherWay)
{
    // The first call has nothing to compare with. Each later one is measured against the call
    // before it, not the first: 1003000 is 3000 ms after the start but only 2000 after its
    // predecessor, which is still no jump.
    EXPECT_FALSE(modbus.checkClockJump(1000000));
    EXPECT_FALSE(modbus.checkClockJump(1001000));
    EXPECT_FALSE(modbus.checkClockJump(1003000));  // exactly 2000 ms
    EXPECT_TRUE(modbus.checkClockJump(1003000 + 3600000));
    EXPECT_TRUE(modbus.checkClockJump(1000000));
}
