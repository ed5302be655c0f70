/*
 * Keeps the id of a transaction started offline, so that replay can go on with it after a restart.
 * Writing and removing touch only the file. Reading restores the id in the queue state and in
 * transactionState, and marks the replay as being inside that transaction.
 */
#include "stateFiles/offlineStartTxnIdFile.h"

#include <string>

#include "json/jsonWriter.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 128;
static const unsigned tokenCapacity = 16;
static const char *const memberNames[] = {"offlineTxnId", nullptr};

static std::string offlineStartTxnIdPath()
{
    return holmakPath("OfflineStartTxnIdFile.json");
}

void writeOfflineStartTxnId(int transactionId)
{
    writeStateObject(offlineStartTxnIdPath(), fileCapacity, true, [&] { jwAddInt("offlineTxnId", transactionId); });
}

bool isOfflineStartTxnIdFileExist()
{
    return stateFileExistsLogged(offlineStartTxnIdPath(), "OfflineStartTxnIdFile file EXIST\n",
                                 "OfflineStartTxnIdFile file DOES NOT EXIST\n");
}

// Runs only for an offlineTxnId member, so a file without one leaves both records unchanged.
static void applyOfflineTxnId(int, const std::string &value)
{
    int transactionId = stateFileNumber(value);
    offlineQueueState.offlineTxnId = transactionId;
    // The file outlives a restart only while its offline transaction has stored frames left.
    offlineQueueState.replayInOfflineTransaction = 1;
    // Guards transactionState only; the queue fields above are set before the lock is taken.
    std::lock_guard<std::mutex> guard(stateLock);
    if (transactionState.starttransaction_transactionId != transactionId)
        transactionState.starttransaction_transactionId = transactionId;
}

void readOfflineStartTxnId()
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "readOfflineStartTxnId File Reading:\n");
    readStateMembers(offlineStartTxnIdPath(), fileCapacity, tokenCapacity, "OfflineStartTxnIdFile.json failed to open.\n",
                     memberNames, applyOfflineTxnId);
}

// Once the file is gone, a later start no longer resumes the transaction; the values in memory are
// not reset here.
void removeOfflineStartTxnIdFile()
{
    removeStateFile(offlineStartTxnIdPath());
}
