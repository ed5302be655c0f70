/*
 * Keeps the power-loss record in step with the running transaction. Writing copies id and energy
 * under stateLock, lets go of it for the file work and passes along a check that locks again, so
 * neither writeTransactionRecord nor endTransactionRecord may be called with stateLock held.
 */
#include "records/transactionRecord.h"

#include <mutex>

#include "logging.h"
#include "records/records.h"
#include "stateFiles/powerOffRecordFile.h"
#include "stores/powerOffStore.h"

bool transactionIdKnown()
{
    return transactionState.transactionStarted == 1 && transactionState.starttransaction_transactionId > 0;
}

std::string runningIdTag()
{
    const TransactionState &t = transactionState;
    return t.remoteStarted ? t.IdTagRemoteStart : t.cardIdTag;
}

void writeTransactionRecord(const std::string &idTag, const char *timestamp)
{
    int transactionId, energy;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        if (!transactionIdKnown())
            return;
        transactionId = transactionState.starttransaction_transactionId;
        energy = meterReadings.totalEnergy;
    }
    // Comparing the id as well as the running state also refuses a newer transaction that began
    // after the snapshot, whose id would not match this energy.
    writePowerOffParameters(idTag, transactionId, timestamp, energy, [transactionId] {
        std::lock_guard<std::mutex> hold(stateLock);
        return transactionIdKnown() && transactionState.starttransaction_transactionId == transactionId;
    });
}

void endTransactionRecord()
{
    deletePowerOffRecords();
    // Id and confirmation flag change under one hold, so no reader that locks sees a confirmed
    // transaction without an id.
    removePowerOffParameters([] {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.starttransaction_transactionId = -1;
        transactionState.transactionConfirmed = 0;
    });
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "powerOffFiles are removed \n");
}
