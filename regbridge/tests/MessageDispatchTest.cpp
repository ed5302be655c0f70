/*
 * Feeds JSON messages to stations built on fixture databases and compares the Modbus registers
 * before and after. The table test expects the exact set of changed addresses, so a message that
 * touches one register too many fails like one that misses its own. The other tests follow state
 * over several messages: what a session stop clears, how session energy is counted, when a
 * database is read again, and which messages must be ignored. Values of 32 bits take two
 * registers, high word first.
 */
#include <gtest/gtest.h>
#include <map>

#include "RegisterMap.h"
#include "TestStation.h"

using namespace RegisterMap;

namespace {

using Changes = std::map<int, uint16_t>;

// The two maps go from register address to the value after the last frame. They hold only
// registers that differ from the start, so an empty map demands that nothing changed.
struct Case {
    const char *name;
    std::vector<std::string> frames;
    Changes inputs;
    Changes holdings = {};
};

// Both snapshots must have the same length, as the addresses of the second also index the first.
Changes changedRegisters(const std::vector<uint16_t> &before, const std::vector<uint16_t> &after)
{
    Changes changes;
    for (size_t address = 0; address < after.size(); ++address) {
        if (before[address] != after[address])
            changes[static_cast<int>(address)] = after[address];
    }
    return changes;
}

// Lists the whole block, including registers that may hold the right value already. Where that can
// happen, the result has to go through without() before it is compared with a real difference.
Changes textChanges(TextBlock block, const std::string &text)
{
    Changes changes;
    auto registers = textRegisters(text, block.length);
    for (int offset = 0; offset < block.length; ++offset)
        changes[block.first + offset] = registers[offset];
    return changes;
}

// Runs the frames on a freshly started station; answers the registers that
// differ from the start, ignoring texts that are equal before and after.
void expectChanges(const Case &c, FixtureDatabases &databases)
{
    // A new station for each case, so nothing a message changed carries over to the next one.
    TestStation test(databases);
    auto inputsBefore = test.inputRegisters();
    auto holdingsBefore = test.holdingRegisters();
    // Only the state after the last frame is compared: a register that changes and then returns to
    // its start value does not show.
    for (const std::string &frame : c.frames)
        test.receive(frame);
    EXPECT_EQ(changedRegisters(inputsBefore, test.inputRegisters()), c.inputs) << c.name;
    EXPECT_EQ(changedRegisters(holdingsBefore, test.holdingRegisters()), c.holdings) << c.name;
}

// Drops the expected entries that the start registers already satisfy, because a comparison of
// before and after cannot show them.
Changes without(Changes changes, const std::vector<uint16_t> &start)
{
    for (auto it = changes.begin(); it != changes.end();) {
        // erase answers the entry after the removed one, so each round moves on by exactly one
        // entry and never uses an erased iterator.
        it = start[it->first] == it->second ? changes.erase(it) : std::next(it);
    }
    return changes;
}

// Sent first where a case needs the equipment state to have left its start-up value; alone it
// brings that register to 1.
const char *const NORMAL = R"({"type":"ChargeStationStatusNotification","status":"Normal"})";

}

// Session times are expected as the digits of the UTC time of day: 1734253507 is 09:05:07, so the
// number is 90507, which splits into 1 and 24971. The finish time, 3600 s later, gives 100507, or
// 1 and 34971. The vendor error 70000 splits into 1 and 4464 in the same way.
TEST(MessageDispatch, EachMessageRefreshesItsRegisters)
{
    // The energy 200000000 Wh is shown as 200000 kWh, in words 3 and 3392, and the voltage 240000
    // as 240. A current for phase "N" or without a phase changes no register. The maximum power
    // 7360 is 32 times 230. In the "session stopped" case the offered current of 10 is missing
    // from the expected changes, because the stop sets it back to its start value.
    FixtureDatabases databases;
    // The fixture starts with connector Preparing, vendor error 7, pilot 2,
    // proximity 0, meter values of the chargePoints row and no session.
    const Case cases[] = {
        {"station status", {NORMAL}, {{EQUIPMENT_STATE, 1}}},
        {"status notification",
         {NORMAL, R"({"type":"StatusNotification","status":"Charging","vendorErrorCode":3})"},
         {{EQUIPMENT_STATE, 1}, {CONNECTOR_STATUS, 2}, {CHARGING, 1}, {VENDOR_ERROR_CODE + 1, 3}}},
        {"unknown connector status keeps the status",
         {R"({"type":"StatusNotification","status":"Occupied","vendorErrorCode":9})"},
         {{VENDOR_ERROR_CODE + 1, 9}}},
        {"faulted",
         {NORMAL, R"({"type":"StatusNotification","status":"Faulted","vendorErrorCode":70000})"},
         {{EQUIPMENT_STATE, 2}, {CONNECTOR_STATUS, 8}, {VENDOR_ERROR_CODE, 1}, {VENDOR_ERROR_CODE + 1, 4464}}},
        {"installing firmware", {R"({"type":"ChargeStationStatusNotification","status":"InstallingFirmware"})"},
         {{EQUIPMENT_STATE, 4}}},
        {"factory reset is not a gateway station status",
         {NORMAL, R"({"type":"ChargeStationStatusNotification","status":"FactoryReset"})"},
         {{EQUIPMENT_STATE, 1}}},
        {"meter values",
         {R"({"type":"MeterValues","meterValue":[{"sampledValue":[
             {"measurand":"Energy.Active.Import.Register","value":"200000000"},
             {"measurand":"Current.Import","phase":"L2","value":"15"},
             {"measurand":"Voltage","phase":"L3","value":"240000"},
             {"measurand":"Power.Active.Import","phase":"L1","value":"3450"},
             {"measurand":"Current.Offered","value":"16"},
             {"measurand":"Current.Import","phase":"N","value":"99"},
             {"measurand":"Current.Import","value":"98"}]},
             {"sampledValue":[{"measurand":"Current.Import","phase":"L3","value":"17"}]}]})"},
         {{ACTIVE_ENERGY, 200000 >> 16}, {ACTIVE_ENERGY + 1, 200000 & 0xffff}, {CURRENT_L1 + 2, 15}, {CURRENT_L1 + 4, 17}, {VOLTAGE_L1 + 4, 240},
          {ACTIVE_POWER_L1 + 1, 3450}, {TOTAL_ACTIVE_POWER + 1, 8050}}},
        {"pilot state", {R"({"type":"pilotState","data":{"value":3}})"}, {{CABLE_STATE, 3}}},
        {"pilot state outside the rules", {R"({"type":"pilotState","data":{"value":6}})"}, {}},
        {"proximity state", {R"({"type":"proximityState","data":{"value":1}})"}, {{CABLE_STATE, 0}}},
        {"session started",
         {R"({"type":"ChargeSessionStatus","startTime":1734253507,"finishTime":null,"initialEnergy":1000,
              "lastEnergy":5000,"status":"Started"})"},
         {{SESSION_ENERGY + 1, 4000}, {SESSION_START, 1}, {SESSION_START + 1, 24971}}},
        {"session stopped",
         {R"({"type":"currentOfferedEv","data":{"value":{"current":10,"reason":2}}})",
          R"({"type":"ChargeSessionStatus","startTime":1734253507,"finishTime":1734257107,"initialEnergy":1000,
              "lastEnergy":9000,"status":"Stopped"})"},
         {{SESSION_END, 1}, {SESSION_END + 1, 34971}}},
        {"serial number", {R"({"type":"serialNumber","data":{"value":"XY"}})"},
         {{100, 'X'}, {101, 'Y'}, {102, 0}, {103, 0}, {104, 0}, {105, 0}, {106, 0}}},
        {"phase type", {R"({"type":"phaseType","data":{"value":true}})"}, {{PHASE_TYPE, 1}}},
        {"offered current", {R"({"type":"currentOfferedEv","data":{"value":{"current":10,"reason":2}}})"},
         {{OFFERED_CURRENT, 10}}},
        {"minimum current, a float cut toward zero", {R"({"type":"minCurrent","data":{"value":7.9}})"},
         {{MINIMUM_CURRENT, 7}}},
        {"maximum current", {R"({"type":"maximumCurrent","data":{"value":32}})"},
         {{MAXIMUM_CURRENT, 32}, {MAXIMUM_POWER + 1, 7360}}},
        {"proximity-pilot current", {R"({"type":"proximityPilotCurrent","data":{"value":13}})"},
         {{PROXIMITY_PILOT_CURRENT, 13}}},
        {"fail-safe settings",
         {R"({"type":"failsafeCurrent","data":{"value":6}})", R"({"type":"failsafeTimeout","data":{"value":60}})",
          R"({"type":"regbridgeCurrent","data":{"value":16}})"},
         {},
         {{FAILSAFE_CURRENT, 6}, {FAILSAFE_TIMEOUT, 60}, {REGBRIDGE_CURRENT, 16}}},
        {"stored only",
         {R"({"type":"powerOptimizer","data":{"value":0}})",
          R"({"type":"powerOptimizerLimits","data":{"min":1,"max":2}})",
          R"({"type":"AuthorizationStatus","status":"Start"})"},
         {}},
    };
    for (const Case &c : cases)
        expectChanges(c, databases);

    // The version text joins two parts, and the message carries only the one after the dash. This
    // second station supplies the start values, so that the expected map keeps just the characters
    // that really change.
    TestStation started(databases);
    Changes version = without(textChanges(VERSION, "H1.4-C3.0"), started.inputRegisters());
    expectChanges({"controller version", {R"({"type":"acpwVersion","data":{"value":"C3.0"}})"}, version}, databases);
}

// Follows one session from start to stop, with the clock passed in as a number, so the 90 s need
// no waiting.
TEST(MessageDispatch, SessionStopClearsWhatTheSessionShowed)
{
    FixtureDatabases databases;
    TestStation test(databases);
    test.receive(R"({"type":"ChargeSessionStatus","startTime":1734253507,"finishTime":null,"initialEnergy":1000,
                    "lastEnergy":5000,"status":"Started"})");
    // Gives the stop an offered current to clear; the check for 0 below would otherwise prove
    // little.
    test.receive(R"({"type":"currentOfferedEv","data":{"value":{"current":10,"reason":2}}})");
    test.station->updateSessionProgress(1734253507 + 90);
    EXPECT_EQ(test.modbus().inputRegister(SESSION_DURATION + 1), 90);
    // The energy register must go to 0 although the message itself has 9000 - 1000 = 8000 Wh
    // between its two readings.
    test.receive(R"({"type":"ChargeSessionStatus","startTime":1734253507,"finishTime":1734257107,
                    "initialEnergy":1000,"lastEnergy":9000,"status":"Stopped"})");
    EXPECT_EQ(test.modbus().inputRegister(SESSION_ENERGY + 1), 0);
    EXPECT_EQ(test.modbus().inputRegister(SESSION_START + 1), 0);
    EXPECT_EQ(test.modbus().inputRegister(OFFERED_CURRENT), 0);
    // The low word of 100507, the finish time 10:05:07 UTC; the end is the one session time that
    // the stop fills in.
    EXPECT_EQ(test.modbus().inputRegister(SESSION_END + 1), 34971);

    // Stopped: the progress thread leaves the last duration.
    test.station->updateSessionProgress(1734253507 + 500);
    // Still 90 and not 500, because updateSessionProgress returns before it computes anything for
    // a stopped session.
    EXPECT_EQ(test.modbus().inputRegister(SESSION_DURATION + 1), 90);
}

// Session energy is the meter total less the initial energy, and the total has two sources: the
// sum of the three phases from the database until the meter sends its own total, and that total
// alone afterwards.
TEST(MessageDispatch, SessionProgressCountsTheMeterTotalOnce)
{
    FixtureDatabases databases;  // phases 123456789, 1000 and 2000 Wh
    TestStation test(databases);
    // Puts the two registers together again, high word first, so the test can compare plain Wh.
    auto sessionEnergy = [&] {
        return (test.modbus().inputRegister(SESSION_ENERGY) << 16) | test.modbus().inputRegister(SESSION_ENERGY + 1);
    };
    // A paused session is still followed; only the stopped status ends the counting.
    test.receive(R"({"type":"ChargeSessionStatus","startTime":1734253507,"finishTime":0,"initialEnergy":123459000,
                    "lastEnergy":0,"status":"Paused"})");
    // The phases add up to 123459789 Wh, which is 789 above the initial energy.
    test.station->updateSessionProgress(1734253507 + 70000);
    // Before any MeterValues: the database's three phases, less the initial energy.
    EXPECT_EQ(sessionEnergy(), 789);
    // 70000 s do not fit in one register: the high word is 1 and the low word 4464.
    EXPECT_EQ(test.modbus().inputRegister(SESSION_DURATION), 1);
    EXPECT_EQ(test.modbus().inputRegister(SESSION_DURATION + 1), 70000 - 65536);

    // Once the meter's total arrives it alone counts; phases 2 and 3 are not added again.
    test.receive(R"({"type":"MeterValues","meterValue":[{"sampledValue":[
                    {"measurand":"Energy.Active.Import.Register","value":"123459500"}]}]})");
    // 123459500 - 123459000 is 500; adding phases 2 and 3 again would give 3500.
    test.station->updateSessionProgress(1734253507 + 70001);
    EXPECT_EQ(sessionEnergy(), 500);
    // 123459500 Wh is 123459.5 kWh and is rounded up to 123460; cutting it off would give 123459.
    EXPECT_EQ(test.modbus().inputRegister(ACTIVE_ENERGY + 1), 123460 - 65536) << "the total in kWh";
    // A later MeterValues without the total keeps it.
    test.receive(R"({"type":"MeterValues","meterValue":[{"sampledValue":[
                    {"measurand":"Current.Import","phase":"L1","value":"16"}]}]})");
    test.station->updateSessionProgress(1734253507 + 70002);
    EXPECT_EQ(sessionEnergy(), 500);
}

// The id is read from the webconfig database again on an ocppUpdate message, which carries no id
// of its own.
TEST(MessageDispatch, OcppUpdateReadsTheChargePointIdAgain)
{
    FixtureDatabases databases;
    TestStation test(databases);
    // Changed in the file while the station runs; the message below makes the station look.
    databases.execute(databases.paths().webconfig, "UPDATE ocppSettings SET chargePointId='HOLMAK-STATION-0001' WHERE ID=1;");
    test.receive(R"({"type":"ocppUpdate"})");
    // Text registers hold one character each, so offset 7 is the eighth character, the S after
    // "HOLMAK-".
    EXPECT_EQ(test.inputRegisters()[CHARGE_POINT_ID.first + 7], 'S');
    // Comparing the whole block also covers the registers behind the 19 characters of the id.
    std::vector<uint16_t> block;
    for (int offset = 0; offset < CHARGE_POINT_ID.length; ++offset)
        block.push_back(test.modbus().inputRegister(CHARGE_POINT_ID.first + offset));
    EXPECT_EQ(block, textRegisters("HOLMAK-STATION-0001", CHARGE_POINT_ID.length));

    // A broken database afterwards keeps the text it had.
    databases.execute(databases.paths().webconfig, "DROP TABLE ocppSettings;");
    // With the table gone the query fails with an error that is not tried again, no row arrives,
    // and the stored id stays.
    test.receive(R"({"type":"ocppUpdate"})");
    EXPECT_EQ(test.modbus().inputRegister(CHARGE_POINT_ID.first), 'H');
}

// A message is taken whole or not at all: one missing or mistyped field must keep its good fields
// out as well.
TEST(MessageDispatch, BadMessagesChangeNothing)
{
    FixtureDatabases databases;
    // The frames go from text that is no JSON, through a missing, mistyped or unknown type, to
    // known types with a bad field. Several have good parts before the bad one: a current of 20
    // for L1 comes ahead of a voltage given as a number instead of text. 4294967296 is 2 to the
    // power 32, which would become 0 if it were cut to 32 bits.
    const char *const frames[] = {
        "", "not json", "{\"type\":", "\xff\xfe", "[1,2]", "42", R"({"type":5})", R"({"no":"type"})",
        R"({"type":"Unknown"})",
        R"({"type":"StatusNotification","status":"Charging"})",
        R"({"type":"StatusNotification","status":2,"vendorErrorCode":1})",
        R"({"type":"StatusNotification","status":"Charging","vendorErrorCode":"3"})",
        R"({"type":"maximumCurrent","data":{"value":"16"}})",
        R"({"type":"maximumCurrent","data":16})",
        R"({"type":"maximumCurrent"})",
        R"({"type":"maximumCurrent","data":{"value":1e12}})",
        R"({"type":"maximumCurrent","data":{"value":4294967296}})",
        R"({"type":"maximumCurrent","data":{"value":null}})",
        R"({"type":"MeterValues","meterValue":{}})",
        R"({"type":"MeterValues"})",
        R"({"type":"MeterValues","meterValue":[{"sampledValue":[
            {"measurand":"Current.Import","phase":"L1","value":"20"},
            {"measurand":"Voltage","phase":"L1","value":230}]}]})",
        R"({"type":"MeterValues","meterValue":[{"sampledValue":[{"measurand":"Current.Import","phase":1,"value":"20"}]}]})",
        R"({"type":"MeterValues","meterValue":[{"sampledValue":["Current.Import"]}]})",
        R"({"type":"MeterValues","meterValue":[{"sampledValue":[{"measurand":"Current.Import","phase":"L1","value":"5"}]},7]})",
        R"({"type":"ChargeSessionStatus","startTime":"x","finishTime":0,"initialEnergy":0,"lastEnergy":5,"status":"Started"})",
        R"({"type":"ChargeSessionStatus","startTime":1,"finishTime":0,"initialEnergy":0,"lastEnergy":5})",
        R"({"type":"ChargeStationStatusNotification","status":["Normal"]})",
        R"({"type":"serialNumber","data":{"value":42}})",
        R"({"type":"acpwVersion","data":{}})",
        R"({"type":"currentOfferedEv","data":{"value":16}})",
        R"({"type":"currentOfferedEv","data":{"value":{"current":16}}})",
        R"({"type":"powerOptimizerLimits","data":{"min":1}})",
        R"({"type":"pilotState","data":[3]})",
        R"({"type":"failsafeTimeout","data":{"value":null}})",
        R"({"type":"regbridgeCurrent","data":{"value":"6"}})",
    };
    // All frames go to one station in a row, and the two empty maps demand that the registers end
    // as they began.
    Case c{"bad messages", {}, {}};
    for (const char *frame : frames)
        c.frames.push_back(frame);
    expectChanges(c, databases);

    // Looks at the stored data too, since a field could change without showing in a register.
    TestStation test(databases);
    for (const char *frame : frames)
        test.receive(frame);
    auto data = test.station->chargePointData();
    // 1 is "Stopped" in the session table, so neither of the incomplete session messages has
    // started one.
    EXPECT_EQ(data.sessionStatus, 1);
    // Both of those messages carry a last energy of 5, which must not be stored when another field
    // is bad or missing.
    EXPECT_EQ(data.lastEnergy, 0);
    // The fixture's value; the refused meter messages carried 20 and 5 for this phase.
    EXPECT_EQ(data.current[0], 10);
    // Also from the fixture; the refused offers carried 16, once without the object around it and
    // once without a reason.
    EXPECT_EQ(data.offeredCurrent, 13);
    EXPECT_EQ(data.failsafeTimeout, 40);
    EXPECT_EQ(data.regbridgeCurrent, 25);
}
