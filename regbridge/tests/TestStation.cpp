/*
 * Builds the surroundings in which the station tests run: temporary SQLite databases with known
 * rows, a bus that records sent frames, and a station wired to both. FixtureDatabases creates the
 * files, and TestStation passes their paths to a ChargeStation together with the fakes. The
 * databases object must outlive any use of its files, since its destructor deletes the folder. The
 * remaining helpers build expected register contents and setting frames, or copy the station's
 * registers for comparison.
 */
#include "TestStation.h"

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>

#include "RegisterMap.h"

// Text longer than length is cut by the resize, and shorter text is padded. For "AC22" and length
// 6 the result is 65, 67, 50, 50, 0, 0.
std::vector<uint16_t> textRegisters(const std::string &text, int length)
{
    std::vector<uint16_t> registers(text.begin(), text.end());
    registers.resize(length, 0);
    return registers;
}

// The type is inserted without JSON escaping, so it must not contain quotes or backslashes. A
// value of 5 with type "x" gives {"data":{"value":5},"type":"x"}.
std::string setting(const char *type, int value)
{
    return std::string(R"({"data":{"value":)") + std::to_string(value) + R"(},"type":")" + type + "\"}";
}

void FakeBus::sendFrame(const std::string &text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.push_back(text);
}

// Returns a copy made under the lock, so the caller can examine it while further frames are being
// recorded.
std::vector<std::string> FakeBus::frames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

void FakeBus::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    frames_.clear();
}

namespace {

// The inserts are positional: a column added to chargePoints needs a value at the same place in
// its row. activeChargeSession is left empty, so the default fixture starts without a session. The
// start-up tests repeat these numbers in their expectations and must change along with them.
const char *const AGENT_SCHEMA = R"SQL(
CREATE TABLE chargePoints (chargePointId INTEGER, controlPilotState INTEGER, proximityPilotState INTEGER,
  status TEXT, vendorErrorCode INTEGER, voltageP1 INTEGER, voltageP2 INTEGER, voltageP3 INTEGER,
  currentP1 INTEGER, currentP2 INTEGER, currentP3 INTEGER, activePowerP1 INTEGER, activePowerP2 INTEGER,
  activePowerP3 INTEGER, activeEnergyP1 INTEGER, activeEnergyP2 INTEGER, activeEnergyP3 INTEGER,
  availability TEXT, minCurrent INTEGER, maxCurrent INTEGER, availableCurrent INTEGER,
  currentOfferedValue INTEGER, currentOfferedReason INTEGER, proximityPilotCurrent INTEGER,
  failsafeCurrent INTEGER, failsafeTimeout INTEGER, regbridgeCurrent INTEGER);
INSERT INTO chargePoints VALUES (1, 2, 0, 'Preparing', 7, 230500, 231000, 229400, 10, 11, 12,
  2300, 2310, 2290, 123456789, 1000, 2000, 'Operative', 6, 16, 32, 13, 2, 20, 10, 40, 25);
CREATE TABLE activeChargeSession (startTime INTEGER, stopTime INTEGER, status TEXT,
  initialEnergy INTEGER, lastEnergy INTEGER);
CREATE TABLE chargeStation (ID INTEGER, phaseType INTEGER, powerOptimizer INTEGER,
  powerOptimizerMin INTEGER, powerOptimizerMax INTEGER);
INSERT INTO chargeStation VALUES (1, 3, 1, 6, 40);
CREATE TABLE deviceDetails (ID INTEGER, acpwSerialNumber TEXT, acpwVersion TEXT);
INSERT INTO deviceDetails VALUES (1, 'SN-0042', 'C2.1');
)SQL";

}

FixtureDatabases::FixtureDatabases()
{
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/regbridge-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    paths_.agent = folder_ + "/agent.db";
    paths_.system = folder_ + "/system.db";
    paths_.factory = folder_ + "/mfgstore.db";
    paths_.webconfig = folder_ + "/webconfig.db";
    // Opening a path that does not exist creates the database, so no separate step makes the
    // files.
    execute(paths_.agent, AGENT_SCHEMA);
    execute(paths_.system, "CREATE TABLE deviceInfo (ID INTEGER, hmiVersion TEXT);"
                           "INSERT INTO deviceInfo VALUES (1, 'H1.4');");
    execute(paths_.factory, "CREATE TABLE deviceDetails (id INTEGER, model TEXT, customer TEXT);"
                            "INSERT INTO deviceDetails VALUES (1, 'AC22', 'Holmak');");
    execute(paths_.webconfig, "CREATE TABLE ocppSettings (ID INTEGER, chargePointId TEXT);"
                              "INSERT INTO ocppSettings VALUES (1, 'CP-7');");
}

FixtureDatabases::~FixtureDatabases()
{
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, which matters inside a
    // destructor.
    std::filesystem::remove_all(folder_, ignored);
}

// Runs one or more statements separated by semicolons on a connection of its own. Execution stops
// at the first failing statement, and those already committed before it remain in effect.
void FixtureDatabases::execute(const std::string &path, const std::string &sql)
{
    sqlite3 *database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    char *error = nullptr;
    int result = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before SQLite's buffer is freed, and the connection is closed before
    // the throw, so a failed statement leaks neither.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(database);
    if (result != SQLITE_OK)
        throw std::runtime_error("fixture SQL failed: " + message);
}

TestStation::TestStation(FixtureDatabases &databases, std::chrono::milliseconds watchdogSecond)
{
    StationEnvironment environment;
    auto fakeBus = std::make_unique<FakeBus>();
    auto fakeRunner = std::make_unique<FakeRunner>();
    // The raw pointers are taken before ownership moves into the environment. Tests use them to
    // inspect the fakes, which is valid only while the station keeps those objects alive.
    bus = fakeBus.get();
    runner = fakeRunner.get();
    environment.bus = std::move(fakeBus);
    environment.processRunner = std::move(fakeRunner);
    environment.databases = databases.paths();
    environment.modbusEndpoint.port = 0;
    // A short pause keeps tests that run into database retries quick.
    environment.databaseRetry.pause = std::chrono::milliseconds(10);
    environment.watchdogSecond = watchdogSecond;
    station = std::make_unique<ChargeStation>(std::move(environment));
}

// Reads addresses in ascending order from 0, so an index in the result equals the register
// address. The result is a snapshot and does not follow later changes.
std::vector<uint16_t> TestStation::inputRegisters()
{
    std::vector<uint16_t> registers;
    for (int address = 0; address < RegisterMap::INPUT_REGISTER_COUNT; ++address)
        registers.push_back(modbus().inputRegister(address));
    return registers;
}

std::vector<uint16_t> TestStation::holdingRegisters()
{
    std::vector<uint16_t> registers;
    for (int address = 0; address < RegisterMap::HOLDING_REGISTER_COUNT; ++address)
        registers.push_back(modbus().holdingRegister(address));
    return registers;
}
