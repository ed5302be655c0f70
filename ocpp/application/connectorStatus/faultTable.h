// The power board's fault bits as the central system hears them.
#pragma once

#include <cstdint>

enum FaultExtra { FAULT_REPORT_ONLY, FAULT_LOCK_FAILURE_STOP, FAULT_OVER_CURRENT_STOP };

struct FaultRow {
    uint32_t bits;
    const char *logLine;          // written when the row matches
    const char *errorCode;        // null: the row only logs, the next rows are tried
    const char *vendorErrorCode;  // null: none
    FaultExtra extra;
};

// The row that reports the fault word: the first matching row with an
// errorCode, in the table's order; the rows that only log and match before it
// are logged on the way. A word no row reports gives OtherError.
const FaultRow &reportedFault(uint32_t faultState);
