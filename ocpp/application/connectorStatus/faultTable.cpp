/*
 * Picks the one fault to report from a word that may have several bits set. Rows are tried from
 * the top: a match with an error code ends the search, while one without only logs and lets it go
 * on. The table's order is therefore the priority, and moving a row can change both what is
 * reported and what is logged.
 */
#include "connectorStatus/faultTable.h"

#include "logging.h"

namespace {

// The unsigned 1 keeps a shift into bit 31 defined; n must be 0 to 31.
constexpr uint32_t bit(int n)
{
    return 1u << n;
}

// Bit 19 stands before bit 2, and bit 20 before bits 13 to 15, so when the permanent failure is
// reported its log-only counterpart is not reached.
const FaultRow faultRows[] = {
    {bit(0), "Error: ContactorWelded 0\n", "OtherError", "ContactorWelded", FAULT_REPORT_ONLY},
    {bit(1), "Error: ContactorNotResponse 1\n", "OtherError", "ContactorNotResponse", FAULT_REPORT_ONLY},
    {bit(19), "Error: Permanent ConnectorLockFailure 19 charging stopped\n", "ConnectorLockFailure", nullptr,
     FAULT_LOCK_FAILURE_STOP},
    {bit(2), "Error: ConnectorLockFailure 2\n", nullptr, nullptr, FAULT_REPORT_ONLY},
    {bit(3), "Error: ConnectorUnlockFailure 3\n", nullptr, nullptr, FAULT_REPORT_ONLY},
    {bit(4), "Error: ProximityPilot 4 \n", "OtherError", "ProximityPilot", FAULT_REPORT_ONLY},
    {bit(5), "Error: ControlPilotDiode 5\n", "OtherError", "ControlPilotDiode", FAULT_REPORT_ONLY},
    {bit(6), "Error: ControlPilotShort 6\n", "OtherError", "ControlPilotShort", FAULT_REPORT_ONLY},
    {bit(7) | bit(8) | bit(9), "Error: OverVoltage 7 8 9\n", "OverVoltage", nullptr, FAULT_REPORT_ONLY},
    {bit(10) | bit(11) | bit(12), "Error: UnderVoltage 10 11 12\n", "UnderVoltage", nullptr, FAULT_REPORT_ONLY},
    {bit(20), "Error: Permanent OverCurrentFailure 20 charging stopped\n", "OverCurrentFailure", nullptr,
     FAULT_OVER_CURRENT_STOP},
    {bit(13) | bit(14) | bit(15), "Error: OverCurrentFailure 13 14 15\n", nullptr, nullptr, FAULT_REPORT_ONLY},
    {bit(16), "Error: ResidualCurrent 16\n", "OtherError", "ResidualCurrent", FAULT_REPORT_ONLY},
    {bit(17), "Error: ProtectiveEarth 17\n", "OtherError", "ProtectiveEarth", FAULT_REPORT_ONLY},
    {bit(18) | bit(24), "Error: ReaderFailure 18 24\n", "ReaderFailure", nullptr, FAULT_REPORT_ONLY},
    {bit(21) | bit(22) | bit(23), "Error: LoadBalanceComm 21 22 23\n", "OtherError", "LoadBalanceComm",
     FAULT_REPORT_ONLY},
    {bit(25), "Error: PowerMeterFailure 25\n", "PowerMeterFailure", nullptr, FAULT_REPORT_ONLY},
    {bit(26), "Error: RCDDeviceError 26\n", "OtherError", "RCDDeviceError", FAULT_REPORT_ONLY},
    {bit(27), "Error: InstallationError 27\n", "OtherError", "InstallationError", FAULT_REPORT_ONLY},
};

const FaultRow otherFault = {0, nullptr, "OtherError", nullptr, FAULT_REPORT_ONLY};

}  // namespace

const FaultRow &reportedFault(uint32_t faultState)
{
    for (const FaultRow &row : faultRows) {
        // One bit of the row is enough: 0x100, bit 8, matches the over-voltage row for bits 7 to
        // 9.
        if (!(faultState & row.bits))
            continue;
        if (row.extra == FAULT_LOCK_FAILURE_STOP)
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "other set\n");
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s", row.logLine);
        if (row.errorCode)
            return row;
    }
    // Reached when only log-only rows matched, or none did: bits 2 and 13, 0x2004, write two log
    // lines and end here, as do bits 28 to 31, which no row has.
    return otherFault;
}
