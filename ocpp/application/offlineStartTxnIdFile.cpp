/*
 * Keeps the id of a transaction started offline in a small JSON file, so that it survives a
 * restart. At start-up main reads it only if the file exists, and the replay removes it once the
 * stored rows are used up. Reading sets the id in two places: the queue state, for the replay, and
 * the transaction state.
 */
#include "offlineStartTxnIdFile.h"

#include <string>

#include "jsonWriter.h"
#include "logging.h"
#include "offlineQueueState.h"
#include "records.h"
#include "stateFile.h"
#include "stationPaths.h"

static const size_t fileCapacity = 128;
static const unsigned tokenCapacity = 16;
// The nullptr ends the list; the name must match the one written below, or the id is not found
// again.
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
    bool exists = stateFileExists(offlineStartTxnIdPath());
    logStandard(LOG_COLOUR_INFO, LOG_INFO,
                exists ? "OfflineStartTxnIdFile file EXIST\n" : "OfflineStartTxnIdFile file DOES NOT EXIST\n");
    return exists;
}

void readOfflineStartTxnId()
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "readOfflineStartTxnId File Reading:\n");
    std::string text;
    if (readStateFile(offlineStartTxnIdPath(), fileCapacity, text) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "OfflineStartTxnIdFile.json failed to open.\n");
        return;
    }
    // An empty file leaves both ids as they were.
    if (text.empty())
        return;
    parseStateMembers(text, tokenCapacity, memberNames, false, [](int, const std::string &value) {
        int transactionId = stateFileNumber(value);
        offlineQueueState.offlineTxnId = transactionId;
        // Guards transactionState only; offlineTxnId is set before the lock is taken.
        std::lock_guard<std::mutex> guard(stateLock);
        if (transactionState.starttransaction_transactionId != transactionId)
            transactionState.starttransaction_transactionId = transactionId;
    });
}

void removeOfflineStartTxnIdFile()
{
    removeStateFile(offlineStartTxnIdPath());
}
