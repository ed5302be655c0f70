/*
 * The tests prepare four small SQLite databases, construct a station on them and compare its
 * registers and in-memory data with the fixture rows. Any change to the databases is made before
 * the TestStation is constructed, because the expectations read what start-up loaded, without
 * sending the station a frame. Some cases check the complete normal start, others check null
 * columns, repeated session rows and missing tables or files. The last case needs no station: it
 * calls queryDatabase directly while a second connection holds the lock.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "RegisterMap.h"
#include "TestStation.h"

using namespace RegisterMap;

namespace {

// Copies count registers starting at first. There is no bounds check, so first + count must not
// exceed the size of the vector.
std::vector<uint16_t> slice(const std::vector<uint16_t> &registers, int first, int count)
{
    return std::vector<uint16_t>(registers.begin() + first, registers.begin() + first + count);
}

}

TEST(StationStart, EveryRegisterFilledFromTheDatabases)
{
    FixtureDatabases databases;
    TestStation test(databases);
    auto in = test.inputRegisters();
    auto holding = test.holdingRegisters();

    // The whole block is compared, so the zeros after the text count too. VERSION joins values
    // from two databases: H1.4 from system.db and C2.1 from agent.db, with a hyphen between them.
    const std::pair<TextBlock, const char *> texts[] = {
        {SERIAL_NUMBER, "SN-0042"}, {CHARGE_POINT_ID, "CP-7"}, {CUSTOMER, "Holmak"},
        {MODEL, "AC22"}, {VERSION, "H1.4-C2.1"},
    };
    for (const auto &[block, text] : texts)
        EXPECT_EQ(slice(in, block.first, block.length), textRegisters(text, block.length)) << text;
    struct Expected {
        int address;
        uint16_t value;
    };
    // Wide values take two registers, high word first: 123460 is 1 * 65536 + 57924, giving 1 and
    // 57924. Voltages are stored in millivolts and rounded to the nearest volt, so 230500 reads
    // 231 and 229400 reads 229. Total power is the sum of the phases, 2300 + 2310 + 2290 = 6900.
    const Expected expected[] = {
        {MAXIMUM_POWER, 0}, {MAXIMUM_POWER + 1, 3680}, {PHASE_TYPE, 3},
        {CONNECTOR_STATUS, 1}, {CHARGING, 0}, {EQUIPMENT_STATE, 0}, {CABLE_STATE, 2},
        {VENDOR_ERROR_CODE, 0}, {VENDOR_ERROR_CODE + 1, 7},
        {CURRENT_L1, 10}, {CURRENT_L1 + 2, 11}, {CURRENT_L1 + 4, 12},
        {VOLTAGE_L1, 231}, {VOLTAGE_L1 + 2, 231}, {VOLTAGE_L1 + 4, 229},
        {TOTAL_ACTIVE_POWER + 1, 6900}, {ACTIVE_POWER_L1 + 1, 2300}, {ACTIVE_POWER_L1 + 5, 2310},
        {ACTIVE_POWER_L1 + 9, 2290},
        // The meter total before any MeterValues: the three phases, 123459789 Wh, in kWh.
        {ACTIVE_ENERGY, 1}, {ACTIVE_ENERGY + 1, 123460 - 65536},
        {OFFERED_CURRENT, 0},  // no session: cleared with the stopped session values
        {MINIMUM_CURRENT, 6}, {MAXIMUM_CURRENT, 16}, {PROXIMITY_PILOT_CURRENT, 20},
        {SESSION_ENERGY + 1, 0}, {SESSION_START + 1, 0}, {SESSION_END + 1, 0},
    };
    for (const Expected &e : expected)
        EXPECT_EQ(in[e.address], e.value) << "input register " << e.address;
    EXPECT_EQ(holding[FAILSAFE_CURRENT], 10);
    EXPECT_EQ(holding[FAILSAFE_TIMEOUT], 40);
    EXPECT_EQ(holding[REGBRIDGE_CURRENT], 25);
    EXPECT_EQ(holding[ALIVE_WORD], 0);

    // These values are checked in the station's own data rather than in the registers. Energy
    // stays separate for each phase here, while the register pair above holds the rounded sum.
    auto data = test.station->chargePointData();
    EXPECT_EQ(data.availableCurrent, 32);
    EXPECT_EQ(data.offeredCurrentReason, 2);
    EXPECT_EQ(data.activeEnergy, (std::array<int32_t, 3>{123456789, 1000, 2000}));
    EXPECT_EQ(test.station->stationStatus(), 1);
}

TEST(StationStart, AsksForTheStationStatusOnce)
{
    FixtureDatabases databases;
    TestStation test(databases);
    // Comparing the whole list makes a repeated request, or any other frame sent during start-up,
    // fail the test.
    EXPECT_EQ(test.bus->frames(), std::vector<std::string>{R"({"type":"GeneralStatus"})"});
}

TEST(StationStart, LastSessionRowWinsAndNullColumnsKeepDefaults)
{
    FixtureDatabases databases;
    // The second row has a null lastEnergy, so the 3000 of the first row must survive while the
    // start time, status and initial energy are replaced. Both stop times are null, which leaves
    // finishTime at 0.
    databases.execute(databases.paths().agent,
                      "INSERT INTO activeChargeSession VALUES (1734253507, NULL, 'Started', 1000, 3000);"
                      "INSERT INTO activeChargeSession VALUES (1734253567, NULL, 'Paused', 1500, NULL);"
                      "UPDATE chargePoints SET status=NULL, availability='Broken', failsafeTimeout=NULL;");
    TestStation test(databases);
    auto data = test.station->chargePointData();
    EXPECT_EQ(data.startTime, 1734253567);
    EXPECT_EQ(data.sessionStatus, 2);
    EXPECT_EQ(data.initialEnergy, 1500);
    EXPECT_EQ(data.lastEnergy, 3000);
    EXPECT_EQ(data.finishTime, 0);
    EXPECT_EQ(data.connectorStatus, 0);
    EXPECT_EQ(data.availability, 1);
    EXPECT_EQ(data.failsafeTimeout, 20);
    // Session energy is last minus initial: 3000 - 1500 = 1500.
    EXPECT_EQ(test.modbus().inputRegister(SESSION_ENERGY + 1), 1500);
    // The start time is held as the decimal number HHMMSS: 1734253567 is 09:06:07 UTC, so 90607,
    // whose low word is 25071. This depends on main() setting the time zone to UTC.
    EXPECT_EQ(test.modbus().inputRegister(SESSION_START + 1), 90607 - 65536);
}

TEST(StationStart, BrokenDatabasesLeaveTheDefaultsWithoutWaiting)
{
    FixtureDatabases databases;
    // Each database but the factory one is damaged differently: a missing table and column in
    // agent, a missing table in webconfig and a missing file for system.
    databases.execute(databases.paths().agent, "DROP TABLE chargePoints; ALTER TABLE deviceDetails DROP COLUMN acpwVersion;");
    databases.execute(databases.paths().webconfig, "DROP TABLE ocppSettings;");
    std::remove(databases.paths().system.c_str());
    // A steady clock keeps the measurement independent of changes to the system time. The span
    // covers the whole construction of the station.
    auto started = std::chrono::steady_clock::now();
    TestStation test(databases);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    auto data = test.station->chargePointData();
    EXPECT_EQ(data.proximityState, 1);
    EXPECT_EQ(data.failsafeCurrent, 32);
    EXPECT_EQ(data.failsafeTimeout, 20);
    EXPECT_EQ(data.regbridgeCurrent, 32);
    EXPECT_EQ(test.modbus().holdingRegister(FAILSAFE_CURRENT), 32);
    EXPECT_EQ(test.modbus().inputRegister(CABLE_STATE), 0);
    EXPECT_EQ(test.modbus().inputRegister(SERIAL_NUMBER.first), 0);  // the join failed as a whole
    EXPECT_EQ(test.modbus().inputRegister(CHARGE_POINT_ID.first), 0);
    // With both version parts missing, only the separator remains. The model below still loads,
    // showing that the intact factory database is read despite the failures in the others.
    EXPECT_EQ(test.modbus().inputRegister(VERSION.first), '-');
    EXPECT_EQ(test.modbus().inputRegister(MODEL.first), 'A');
}

TEST(StationDatabase, BusyDatabaseIsTriedAgainABoundedNumberOfTimes)
{
    FixtureDatabases databases;
    const std::string path = databases.paths().factory;
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock at once instead of at the first write, so the reader below
    // meets a busy database from its first attempt.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);

    const char *statement = "SELECT model FROM deviceDetails WHERE id=1";
    std::string model;
    auto readModel = [&model](const DatabaseRow &row) { row.readText(0, model); };
    // Three attempts with 10 ms pauses end while the lock is still held. The row callback never
    // runs, so model stays empty.
    EXPECT_FALSE(queryDatabase(path, statement, readModel, DatabaseRetry{3, std::chrono::milliseconds(10)}));
    EXPECT_EQ(model, "");

    // Released during the retries: the statement then runs.
    std::thread release([holder] {
        // The 100 ms hold is well inside the retry budget of about 50 * 20 ms = 1 s, so the query
        // first finds the database busy and later succeeds.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // In exclusive locking mode a COMMIT alone keeps the file lock. Returning to normal mode
        // and closing the connection gives it up. The thread is the last user of holder.
        sqlite3_exec(holder, "COMMIT; PRAGMA locking_mode=NORMAL;", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    EXPECT_TRUE(queryDatabase(path, statement, readModel, DatabaseRetry{50, std::chrono::milliseconds(20)}));
    // The thread must be joined before its object is destroyed, or the program terminates. The
    // EXPECT above does not leave the test on failure, so this line is still reached.
    release.join();
    EXPECT_EQ(model, "AC22");
}
