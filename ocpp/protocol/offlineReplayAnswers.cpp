/*
 * Handles the answers to replayed StartTransaction, MeterValues and StopTransaction frames. The
 * start's answer supplies the transaction id, which is kept in the queue state, the transaction
 * record and a file until the stop's answer ends the offline transaction. Each handler finishes
 * its own changes to the replay state before it calls replayedRowAnswered, so the next row meets a
 * settled state.
 */
#include "offlineReplayAnswers.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frames/answerMembers.h"
#include "frames/ocppTime.h"
#include "logging.h"
#include "meterValues.h"
#include "records/records.h"
#include "stateFiles/offlineStartTxnIdFile.h"
#include "stateFiles/powerOffRecordFile.h"
#include "statusWords.h"
#include "stopTransaction.h"
#include "stores/offlineQueueState.h"
#include "stores/offlineReplayCursor.h"

void parseOfflineStartTransactionResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Start Transaction Message Received :\n");
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // Cleared before the payload is read, so an answer without the expected members also ends
        // the wait.
        transactionState.startTransactionPending = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[32] = {};
    char transactionIdText[16] = {};
    if (answerMember(members, "status", status, sizeof status))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- status: %s\n", status);
    if (answerMember(members, "transactionId", transactionIdText, sizeof transactionIdText)) {
        int transactionId = atoi(transactionIdText);
        offlineQueueState.offlineTxnId = transactionId;
        {
            std::lock_guard<std::mutex> hold(stateLock);
            if (transactionState.starttransaction_transactionId != transactionId)
                transactionState.starttransaction_transactionId = transactionId;
        }
        // Written before the row is released, so the id is on file by the time the replay moves
        // on.
        writeOfflineStartTxnId(transactionId);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- offline transactionId: %s\n", transactionIdText);
    }
    offlineQueueState.replayInOfflineTransaction = 1;
    offlineQueueState.replayedStartAwaitingAnswer = 0;
    replayedRowAnswered();
    // Free mode is looked at first: with it active, a refusing status does not lead to a stop.
    int code = statusWordToCode(status);
    if (configWorkingCopy(ConfigKey::FreeModeActive)) {
        std::string freeTag;
        {
            std::lock_guard<std::recursive_mutex> hold(configStoreLock());
            freeTag = configValues.freeModeIdTag;
        }
        char timestamp[TIMESTAMP_TEXT];
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        int energy;
        {
            // Tag and energy are copied out under their own locks, so neither is held while the
            // power-off record is written.
            std::lock_guard<std::mutex> hold(stateLock);
            energy = meterReadings.totalEnergy;
        }
        writePowerOffParameters(freeTag, offlineQueueState.offlineTxnId, timestamp, energy);
    } else if (code >= STATUS_BLOCKED && code <= STATUS_CONCURRENT_TX) {
        if (configWorkingCopy(ConfigKey::StopTransactionOnInvalidId))
            offlineQueueState.stopAfterReplay = 1;  // the supervisor stops once the replay is idle
        else
            logStandard(LOG_COLOUR_INFO, LOG_INFO,
                        "StopTransactionOnInvalidIdFlag is false, so charging will be continue\n");
    }
}

void parseReplayedMeterValuesResponse(const char *payload)
{
    parseMeterValuesResponse(payload);
    replayedRowAnswered();
}

void parseReplayedStopTransactionResponse(const char *payload)
{
    parseStopTransactionResponse(payload);
    removeOfflineStartTxnIdFile();
    // Reset before the row is released, so that the next row is not taken as part of the
    // transaction just ended.
    offlineQueueState.replayInOfflineTransaction = 0;
    replayedRowAnswered();
}
