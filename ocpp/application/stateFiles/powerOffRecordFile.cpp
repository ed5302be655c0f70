/*
 * Saves the running transaction as one small JSON file and turns that file back into a
 * PowerOffRecord. A write goes through writeStateObjectIf, which builds the text first and then
 * takes the state-file lock for the last check and the replacement. Removal takes the same lock,
 * and readStateFile takes it for reading. Because whileHeld can mark the transaction ended and
 * stillWanted can test that mark under one lock, a write that was waiting does not bring a removed
 * record back.
 */
#include "stateFiles/powerOffRecordFile.h"

#include <cstdio>

#include "json/jsonWriter.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 4096;
static const unsigned tokenCapacity = 4096;
static const size_t idTagCapacity = 20;
static const size_t timestampCapacity = 63;
// Order must match the enum below: parseStateMembers reports a member by its index in this list,
// and nullptr ends its search.
static const char *const memberNames[] = {"Idtag", "TransactionId", "CurrentTime", "TotalEnergy", "Offline", nullptr};
enum { ID_TAG_MEMBER, TRANSACTION_ID_MEMBER, CURRENT_TIME_MEMBER, TOTAL_ENERGY_MEMBER, OFFLINE_MEMBER };

std::string powerOffRecordPath()
{
    return holmakPath("powerOffParametersFile1.json");
}

void removePowerOffParameters(const std::function<void()> &whileHeld)
{
    // The mutex is not recursive, so whileHeld must not call anything that takes stateFileLock,
    // such as removeStateFile; it would block forever.
    std::lock_guard<std::mutex> guard(stateFileLock());
    if (whileHeld)
        whileHeld();
    remove(powerOffRecordPath().c_str());
}

void writePowerOffParameters(const std::string &idTag, int transactionId, const std::string &timestamp, int energy,
                             const std::function<bool()> &stillWanted)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "inside of powerOff\n");
    std::string energyText = std::to_string(energy);
    // Copied before the document is built, so the record keeps the flag as it was at the call even
    // if it changes during the wait for the lock.
    int offline = offlineQueueState.offline_flag;
    printf("first poweroff file is written\n");
    if (writeStateObjectIf(
            powerOffRecordPath(), fileCapacity, true,
            [&] {
                jwAddString("Idtag", idTag.c_str());
                jwAddInt("TransactionId", transactionId);
                jwAddString("CurrentTime", timestamp.c_str());
                jwAddString("TotalEnergy", energyText.c_str());
                jwAddInt("Offline", offline);
            },
            stillWanted) == 0)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Poweroff file is created.\n");
}

int readPowerOffParameters(const std::string &path, PowerOffRecord &record)
{
    // Cleared first so that a failed read cannot leave an earlier transaction's values in the
    // caller's record.
    record = PowerOffRecord();
    std::string text;
    if (readStateFile(path, fileCapacity, text) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "file failed to open.\n");
        return 0;
    }
    if (text.empty())
        return 0;
    printf("Reading power off parameters\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "PowerOffParameters Reading:\n");
    parseStateMembers(text, tokenCapacity, memberNames, false, [&](int member, const std::string &value) {
        switch (member) {
        case ID_TAG_MEMBER:
            record.idTag = value.substr(0, idTagCapacity);
            break;
        case TRANSACTION_ID_MEMBER:
            record.transactionId = stateFileNumber(value);
            break;
        case CURRENT_TIME_MEMBER:
            record.timestamp = value.substr(0, timestampCapacity);
            break;
        case TOTAL_ENERGY_MEMBER:
            record.energy = stateFileNumber(value);
            break;
        case OFFLINE_MEMBER:
            record.offline = stateFileNumber(value);
            break;
        }
    });
    // Tells that the file held text, not that every member was found; a damaged record can come
    // back with fields still 0 or empty.
    return 1;
}
