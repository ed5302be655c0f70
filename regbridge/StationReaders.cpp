/*
 * Loads the station's fields from the agent, system, factory and webconfig databases. Each reader
 * runs its query through queryDatabase and takes the columns by position, so the order of a SELECT
 * and the order of its reads must change together. The answer of queryDatabase is not used: after
 * a failed query, a NULL column or an unknown status text, a field keeps the value it had.
 */
#include "ChargeStation.h"

namespace {

// How one chargePoints column reaches its field.
struct ChargePointColumn {
    // Null for a phased column, as phaseField is for a plain one; phase tells which of the two may
    // be followed.
    int32_t ChargePointData::*field;
    int phase;                     // -1 for a plain field
    std::array<int32_t, PHASE_COUNT> ChargePointData::*phaseField;
    const StatusTable *table;      // nullptr for a number
};

// Must stay outside the valid phase indexes, which start at 0.
constexpr int NO_PHASE = -1;

ChargePointColumn plain(int32_t ChargePointData::*field, const StatusTable *table = nullptr)
{
    return {field, NO_PHASE, nullptr, table};
}

ChargePointColumn phased(std::array<int32_t, PHASE_COUNT> ChargePointData::*field, int phase)
{
    return {nullptr, phase, field, nullptr};
}

// Column n of this list fills entry n of the columns table in readChargePointRow. A column added
// or moved here needs the same change there, or later values land in the wrong fields.
const char *const CHARGE_POINT_STATEMENT =
    "SELECT controlPilotState,proximityPilotState,status,vendorErrorCode,voltageP1,voltageP2,voltageP3,"
    "currentP1,currentP2,currentP3,activePowerP1,activePowerP2,activePowerP3,activeEnergyP1,activeEnergyP2,"
    "activeEnergyP3,availability,minCurrent,maxCurrent,availableCurrent, currentOfferedValue, "
    "currentOfferedReason, proximityPilotCurrent, failsafeCurrent, failsafeTimeout, regbridgeCurrent "
    "FROM chargePoints WHERE chargePointId=1";

}

void ChargeStation::readActiveSession()
{
    // There is no WHERE clause, so with several rows the later ones overwrite the earlier; with
    // none the session fields stay as they are.
    queryDatabase(
        databases_.agent, "SELECT startTime,stopTime,status,initialEnergy,lastEnergy FROM activeChargeSession",
        [this](const DatabaseRow &row) {
            row.readNumber(0, chargePoint_.startTime);
            row.readNumber(1, chargePoint_.finishTime);
            row.readStatus(2, StatusTables::session, chargePoint_.sessionStatus);
            row.readNumber(3, chargePoint_.initialEnergy);
            row.readNumber(4, chargePoint_.lastEnergy);
        },
        databaseRetry_);
}

void ChargeStation::readChargePointRow()
{
    readActiveSession();
    using D = ChargePointData;
    // Built on the first call and shared by later ones. The entries are member pointers, not
    // addresses, so they are not tied to one station object.
    static const ChargePointColumn columns[] = {
        plain(&D::pilotState),
        plain(&D::proximityState),
        plain(&D::connectorStatus, &StatusTables::connector),
        plain(&D::vendorErrorCode),
        phased(&D::voltage, 0), phased(&D::voltage, 1), phased(&D::voltage, 2),
        phased(&D::current, 0), phased(&D::current, 1), phased(&D::current, 2),
        phased(&D::activePower, 0), phased(&D::activePower, 1), phased(&D::activePower, 2),
        phased(&D::activeEnergy, 0), phased(&D::activeEnergy, 1), phased(&D::activeEnergy, 2),
        plain(&D::availability, &StatusTables::availability),
        plain(&D::minimumCurrent),
        plain(&D::maximumCurrent),
        plain(&D::availableCurrent),
        plain(&D::offeredCurrent),
        plain(&D::offeredCurrentReason),
        plain(&D::proximityPilotCurrent),
        plain(&D::failsafeCurrent),
        plain(&D::failsafeTimeout),
        plain(&D::regbridgeCurrent),
    };
    queryDatabase(
        databases_.agent, CHARGE_POINT_STATEMENT,
        [this](const DatabaseRow &row) {
            int index = 0;
            // Counting from 0, index 4 is voltageP1 and index 8 is currentP2, which has phase 1
            // and so resolves to chargePoint_.current[1].
            for (const ChargePointColumn &column : columns) {
                int32_t &field = column.phase == NO_PHASE ? chargePoint_.*column.field
                                                          : (chargePoint_.*column.phaseField)[column.phase];
                // A column with a table holds text: "Charging" in the connector status is stored
                // as 2.
                if (column.table != nullptr)
                    row.readStatus(index, *column.table, field);
                else
                    row.readNumber(index, field);
                ++index;
            }
        },
        databaseRetry_);
}

void ChargeStation::readStationDetails()
{
    // The inner join gives a row only when both tables hold the same ID. Otherwise the callback
    // does not run and all six fields keep their values.
    queryDatabase(
        databases_.agent,
        "SELECT chargeStation.phaseType,chargeStation.powerOptimizer,chargeStation.powerOptimizerMin,"
        "chargeStation.powerOptimizerMax,deviceDetails.acpwSerialNumber, deviceDetails.acpwVersion "
        "FROM chargeStation INNER JOIN deviceDetails USING(ID)",
        [this](const DatabaseRow &row) {
            row.readNumber(0, phaseType_);
            row.readNumber(1, powerOptimizer_);
            row.readNumber(2, powerOptimizerMinimum_);
            row.readNumber(3, powerOptimizerMaximum_);
            row.readText(4, serialNumber_);
            row.readText(5, controllerVersion_);
        },
        databaseRetry_);
}

void ChargeStation::readSingleText(const std::string &database, const char *statement, std::string &field)
{
    // Only column 0 is read. The reference to the caller's field is good for the callback because
    // queryDatabase returns after its last row.
    queryDatabase(database, statement, [&field](const DatabaseRow &row) { row.readText(0, field); }, databaseRetry_);
}

void ChargeStation::readHmiVersion()
{
    readSingleText(databases_.system, "SELECT hmiVersion FROM deviceInfo WHERE ID=1", hmiVersion_);
}

void ChargeStation::readFactoryDetails()
{
    queryDatabase(
        databases_.factory, "SELECT model,customer FROM deviceDetails WHERE id=1",
        [this](const DatabaseRow &row) {
            row.readText(0, model_);
            row.readText(1, customer_);
        },
        databaseRetry_);
}

// Can be called again while the station runs: a new id replaces the old one, and a failed read
// leaves the old one in place.
void ChargeStation::readChargePointId()
{
    readSingleText(databases_.webconfig, "SELECT chargePointId FROM ocppSettings WHERE ID=1", chargePointId_);
}
