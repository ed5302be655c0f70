// The register map as an energy manager reads it from the running gateway:
// identity texts, date and time, status, cable state, measurements and the
// session values as the stand-in agent reports them.
#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>

#include "gateway_station.h"

using namespace gateway;

namespace {

// One row of a register table. The length of the expected registers also decides how many are read
// from the address.
struct Expected {
    const char *what;
    int address;
    std::vector<uint16_t> registers;
};

void expectInputs(ModbusClient &client, const std::vector<Expected> &table)
{
    // Each row gets its own full wait, and a failed row does not stop the ones after it, so one
    // run reports every mismatch with its label.
    for (const Expected &row : table)
        EXPECT_EQ(waitForInputs(client, row.address, row.registers), row.registers)
            << row.what << " at " << row.address;
}

// Long enough that the watchdog leaves a silent test client alone.
const std::vector<fixtures::Override> kQuietWatchdog = {chargePoint("failsafeTimeout", "600")};

}  // namespace

TEST(RegisterMap, StartValuesFromTheDatabasesAndTheStationStatus)
{
    // The vendor error code 7 in the database is there to be replaced: the table below expects 0,
    // which comes with the agent's status answer. The serial number has 35 characters for a block
    // of 30.
    GatewayStation station({{chargePoint("failsafeTimeout", "600"), chargePoint("vendorErrorCode", "7"),
                             {fixtures::Db::Agent, "deviceDetails", "acpwSerialNumber",
                              std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678")}}});
    ModbusClient client;
    // Polling is needed here because the gateway may still be handling the agent's answer when the
    // constructor returns. Maximum power is 32 A times 230 V, so 7360 in the low word, and the
    // agent's meter total of 152034 Wh shows as 152 kWh.
    expectInputs(client, {
        {"serial number cut to its block", 100, textRegisters("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 30)},
        {"chargePointId", 130, textRegisters("NQX36-3621000123", 60)},
        {"customer", 190, textRegisters("HOLMAK", 20)},
        {"model", 210, textRegisters("NQX36", 20)},
        {"HMI and controller versions", 230, textRegisters("1.8.0-2.4.1", 60)},
        {"maximum power", 400, pair(32 * 230)},
        {"phase type", 404, {3}},
        {"connector Available, not charging, equipment in operation", 1000, {0, 0, 1}},
        {"cable state: no cable", 1004, {0}},
        {"vendor error code from the GeneralStatus answer", 1006, pair(0)},
        {"currents", 1008, {0, 0, 0, 0, 0, 0}},
        {"voltages in V", 1014, {230, 0, 230, 0, 230, 0}},
        {"total power", 1020, pair(0)},
        {"meter total in kWh", 1036, pair(152)},
        {"offered current cleared by the stopped session", 1100, {0}},
        {"minimum, maximum and proximity-pilot currents", 1102, {6, 0, 32, 0, 32}},
        {"session values", 1502, std::vector<uint16_t>(12, 0)},
    });
    // Read once without waiting, after the table above has settled. Register 2000 is the fail-safe
    // current and 2002 holds the timeout of 600 from the override.
    EXPECT_EQ(client.holdings(2000, 3), (std::vector<uint16_t>{16, 0, 600}));
    EXPECT_EQ(client.holdings(5004, 1), std::vector<uint16_t>{32});

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    auto date = client.inputs(290, 2);
    ASSERT_EQ(date.size(), 2u);
    // The date is a decimal YYMMDD over two registers, high word first. tm_year counts from 1900
    // and tm_mon from 0, so 9 April 2031 has tm_year 131 and tm_mon 3 and gives 310409.
    EXPECT_EQ((date[0] << 16) | date[1], (local.tm_year % 100) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    auto time = client.inputs(294, 2);
    ASSERT_EQ(time.size(), 2u);
    uint32_t shown = (time[0] << 16) | time[1];
    bool current = false;
    // The clock registers may trail or lead the moment noted above, so seven seconds are accepted,
    // from five before to one after. Each candidate goes through timeOfDay because HHMMSS can't be
    // subtracted directly: one second before 140000 is 135959, not 139999.
    for (long offset = -5; offset <= 1; ++offset)
        current = current || shown == timeOfDay(now + offset);
    EXPECT_TRUE(current) << shown;
}

TEST(RegisterMap, ReadsBeyondTheMapGetIllegalDataAddress)
{
    GatewayStation station({kQuietWatchdog});
    ModbusClient client;
    uint16_t registers[2];
    // The last input register is 1513, so two registers from there reach one too far. The same
    // holds for holding register 6000 below. libmodbus answers -1 and puts the Modbus exception
    // into errno.
    EXPECT_EQ(modbus_read_input_registers(client.context(), 1513, 2, registers), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_read_registers(client.context(), 6000, 2, registers), -1);
    EXPECT_EQ(errno, EMBXILADD);
    // 125 registers is the most one Modbus read may ask for. These two end exactly on the last
    // addresses: 1389 + 124 = 1513 and 5876 + 124 = 6000.
    EXPECT_EQ(client.inputs(1389, 125).size(), 125u);
    EXPECT_EQ(client.holdings(5876, 125).size(), 125u);
}

TEST(RegisterMap, StatusCableAndMeasurementsFollowTheAgent)
{
    GatewayStation station({kQuietWatchdog});
    ModbusClient client;

    station.agent.sendConnectorStatus("Charging", "NoError", 5);
    expectInputs(client, {{"charging", 1000, {2, 1, 1}}, {"vendor error code", 1006, pair(5)}});
    station.agent.sendStationStatus("InstallingFirmware");
    expectInputs(client, {{"installing firmware", 1002, {4}}});
    station.agent.sendStationStatus("Normal");
    // 70000 does not fit one register, so this vendor code checks both words: {1, 4464}.
    station.agent.sendConnectorStatus("Faulted", "GroundFailure", 70000);
    expectInputs(client, {{"faulted", 1000, {8, 0, 2}}, {"vendor error code", 1006, pair(70000)}});
    station.agent.sendConnectorStatus("Unavailable");
    expectInputs(client, {{"unavailable", 1000, {7, 0, 3}}});

    struct Cable {
        int proximity;
        int pilot;
        uint16_t state;
    };
    // With proximity 0 the pilot state decides the cable state, and 5 and 7 both give 3. The last
    // row repeats pilot state 2 with proximity 1 and expects 0, so proximity 1 outweighs the
    // pilot.
    for (const Cable &cable : {Cable{0, 0, 1}, Cable{0, 2, 2}, Cable{0, 5, 3}, Cable{0, 7, 3}, Cable{1, 2, 0}}) {
        station.agent.setProximityState(cable.proximity);
        station.agent.setPilotState(cable.pilot);
        expectInputs(client, {{"cable state", 1004, {cable.state}}});
    }

    // Changes the agent's state first and sends it afterwards in one message. 231500 mV is chosen
    // to lie exactly between two volts, so 232 proves the rounding.
    station.agent.updateState([](standins::AgentState &state) {
        state.charging = true;
        state.voltageMilliVolt = 231500;
        state.currentMilliAmp = 13000;
        state.powerWatt = 2990;
        state.energyWh = 123456789;
    });
    station.agent.sendMeterValues();
    // The expected energy repeats the conversion in single precision. Near 123456789 a float moves
    // in steps of 8, so the value becomes 123456792, and dividing by 1000 and rounding gives
    // 123457, or {1, 57921}.
    long energy = station.agent.state().energyWh;
    expectInputs(client, {
        {"currents", 1008, {13, 0, 13, 0, 13, 0}},
        {"voltages rounded half away from zero", 1014, {232, 0, 232, 0, 232, 0}},
        {"total power", 1020, pair(3 * 2990)},
        {"power L1", 1024, pair(2990)},
        {"power L2", 1028, pair(2990)},
        {"power L3", 1032, pair(2990)},
        {"energy through single precision", 1036, pair(static_cast<uint32_t>(static_cast<float>(energy) / 1000.0 + 0.5))},
    });
}

TEST(RegisterMap, ChargeSessionFromStartToStop)
{
    GatewayStation station({kQuietWatchdog});
    ModbusClient client;

    station.agent.plugIn();
    station.agent.startCharging();
    // Start time and energy come from the agent's own state after the start, so the expectations
    // follow what it reported and not a clock read here.
    standins::AgentState started = station.agent.state();
    expectInputs(client, {
        {"charging", 1000, {2, 1, 1}},
        {"cable state charging", 1004, {3}},
        {"offered current", 1100, {0}},
        {"session start", 1504, pair(timeOfDay(started.sessionStart))},
        {"session end", 1512, pair(0)},
        {"session energy", 1502, pair(started.energyWh - started.sessionInitialEnergy)},
    });
    // The offered current was checked as 0 just before, so 16 can only come from this message.
    station.agent.sendTo("REGBRIDGE", R"({"type":"currentOfferedEv","data":{"value":{"current":16,"reason":2}}})");
    expectInputs(client, {{"offered current", 1100, {16}}});
    // The progress thread counts the duration up every second.
    auto duration = waitForInputs(client, 1508, pair(2), 5s);
    // Each duration value lasts about a second and the wait polls every 20 ms, so the exact value
    // 2 is not skipped over.
    EXPECT_EQ(duration, pair(2));

    station.agent.stopCharging();
    // Taken again because the finish time is only known after the stop.
    standins::AgentState stopped = station.agent.state();
    expectInputs(client, {
        {"session energy cleared", 1502, pair(0)},
        {"session start cleared", 1504, pair(0)},
        {"session end", 1512, pair(timeOfDay(stopped.sessionFinish))},
        {"offered current cleared", 1100, {0}},
        {"finishing", 1000, {5, 0, 1}},
    });
    auto kept = client.inputs(1508, 2);
    // Longer than one step of the second counter, so a duration that still ran would have changed
    // by the next read.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(client.inputs(1508, 2), kept) << "the duration stays once the session stopped";
}

TEST(RegisterMap, SessionEnergyCountsTheMeterTotalOnce)
{
    // The database's phases add up to the agent's meter total of 152034 Wh.
    GatewayStation station({{chargePoint("failsafeTimeout", "600"), chargePoint("activeEnergyP1", "50000"),
                             chargePoint("activeEnergyP2", "50000"), chargePoint("activeEnergyP3", "52034")}});
    ModbusClient client;
    expectInputs(client, {{"meter total from the database's phases, kWh", 1036, pair(152)}});

    // The session starts now, so its duration begins near zero and the wait for 2 below leaves
    // time for the counter to run.
    const long start = std::time(nullptr);
    station.agent.sendTo("REGBRIDGE", R"({"type":"ChargeSessionStatus","status":"Started","startTime":)" +
                                          std::to_string(start) +
                                          R"(,"finishTime":0,"initialEnergy":152000,"lastEnergy":152000})");
    // Every second before any MeterValues: the phases' sum less the initial energy.
    auto duration = waitForInputs(client, 1508, pair(2), 5s);
    EXPECT_EQ(duration, pair(2));
    // The phases add up to 50000 + 50000 + 52034 = 152034 Wh, and less the initial 152000 that
    // leaves 34.
    expectInputs(client, {{"session energy before MeterValues", 1502, pair(34)}});

    station.agent.updateState([](standins::AgentState &state) { state.energyWh = 152500; });
    station.agent.sendMeterValues();
    // Waiting for 153 (152.5 kWh rounded up) shows that the meter message has been taken in before
    // the session energy is judged. The session then holds 152500 - 152000 = 500 Wh.
    expectInputs(client, {{"meter total, kWh", 1036, pair(153)}});
    expectInputs(client, {{"session energy once the total arrived", 1502, pair(500)}});
    // And it stays so on the progress thread's next second.
    auto seconds = client.inputs(1508, 2);
    ASSERT_EQ(seconds.size(), 2u);
    // Joins the two words and adds one to name the next tick. Once that duration appears, a single
    // read of the energy is enough: going back to the phases' starting sum would show 34 again.
    uint32_t next = ((seconds[0] << 16) | seconds[1]) + 1;
    EXPECT_EQ(waitForInputs(client, 1508, pair(next), 3s), pair(next));
    EXPECT_EQ(client.inputs(1502, 2), pair(500));
}
