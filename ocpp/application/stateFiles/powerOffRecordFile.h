// powerOffParametersFile1.json: the running transaction, kept so that a
// power loss does not lose it.
#pragma once

#include <functional>
#include <string>

struct PowerOffRecord {
    std::string idTag;     // up to 20 characters
    int transactionId = 0;
    std::string timestamp; // up to 63 characters
    int energy = 0;        // meter reading in Wh
    int offline = 0;       // the offline flag when the record was written
};

// stillWanted (may be empty) is asked under the state-file lock just before
// the write: a record of a transaction that ended meanwhile is not written.
void writePowerOffParameters(const std::string &idTag, int transactionId, const std::string &timestamp, int energy,
                             const std::function<bool()> &stillWanted = {});
// Removes the record under the state-file lock; whileHeld runs first, inside
// it, so that a rewrite waiting for the lock sees the transaction ended.
void removePowerOffParameters(const std::function<void()> &whileHeld);
// Used by the resume after a power loss at start-up. Reads the record at path; 1 when a record was read into record (fields the
// text lacks stay cleared), 0 when the file is missing or empty.
int readPowerOffParameters(const std::string &path, PowerOffRecord &record);
std::string powerOffRecordPath();
