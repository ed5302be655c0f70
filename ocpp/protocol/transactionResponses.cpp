#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "frames/answerMembers.h"
#include "bus/busOutbound.h"
#include "callResultAnswers.h"
#include "config/configStore.h"
#include "logging.h"
#include "frames/ocppTime.h"
#include "stateFiles/powerOffRecordFile.h"
#include "stores/powerOffStore.h"
#include "records/records.h"
#include "statusNotificationRequest.h"
#include "statusWords.h"

namespace {

void logIdTagInfo(const AnswerMembers &members)
{
    static const char *const logged[] = {"idTagInfo", "expiryDate", "parentIdTag"};
    for (const char *key : logged) {
        char value[128];
        if (answerMember(members, key, value, sizeof value))
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "- %s: %s\n", key, value);
    }
}

void refuseTransaction(const char *timestamp)
{
    if (!configWorkingCopy(ConfigKey::StopTransactionOnInvalidId)) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO,
                    "StopTransactionOnInvalidIdFlag is false, so charging will be continue\n");
        return;
    }
    int connector;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.stopReason[STOP_DEAUTHORIZED] = 1;
        connector = connectorState.ownConnectorId;
    }
    uart_message(BUS_AUTHORIZATION_RESPONSE, STATUS_ACCEPTED);
    statusNotificationRequest("SuspendedEVSE", "NoError", connector, timestamp);
}

// The running transaction survives a power loss in its record.
void writeTransactionRecord(bool accepted, const char *timestamp)
{
    std::string idTag;
    int transactionId, energy;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        idTag = accepted && transactionState.remoteStarted ? transactionState.IdTagRemoteStart
                                                           : transactionState.cardIdTag;
        transactionId = transactionState.starttransaction_transactionId;
        energy = meterReadings.totalEnergy;
        if (accepted)
            bootHeartbeatState.meterTimer = 0;
    }
    writePowerOffParameters(idTag, transactionId, timestamp, energy);
}

void handleStartTransactionStatus(int code)
{
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    if (configWorkingCopy(ConfigKey::FreeModeActive))
        writeTransactionRecord(false, timestamp);
    else if (code == STATUS_ACCEPTED)
        writeTransactionRecord(true, timestamp);
    else if (code >= STATUS_BLOCKED && code <= STATUS_CONCURRENT_TX)
        refuseTransaction(timestamp);
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.transactionConfirmed = 1;
    transactionState.remote_id_send = 0;
}

}  // namespace

void parseStartTransactionResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Start Transaction Message Received :\n");
    {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.startTransactionPending = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    logIdTagInfo(members);
    char status[16], transactionId[16];
    if (answerMember(members, "status", status, sizeof status))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- status: %s\n", status);
    if (answerMember(members, "transactionId", transactionId, sizeof transactionId)) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- transactionId: %s\n", transactionId);
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.starttransaction_transactionId = atoi(transactionId);
    }
    handleStartTransactionStatus(statusWordToCode(status));
}

void parseStopTransactionResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Stop Transaction Message Received :\n");
    AnswerMembers members;
    readAnswerMembers(payload, members);
    logIdTagInfo(members);
    char status[16];
    answerMember(members, "status", status, sizeof status);
    // Any answer closes the transaction: idTagInfo is optional and {} is the
    // usual answer, and a kept record would make a restart stop it again.
    deletePowerOffRecords();
    remove(powerOffRecordPath().c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "powerOffFiles are removed \n");
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.starttransaction_transactionId = -1;
    transactionState.transactionConfirmed = 0;
}
