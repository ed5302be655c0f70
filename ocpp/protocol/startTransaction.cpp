/*
 * Sends StartTransaction, repeats it at growing intervals and acts on the answer.
 * startTransactionRetryStep drives the sending: its timer counts calls, the first due call builds
 * a frame and keeps a copy, and later ones queue that copy again. parseStartTransactionResponse
 * ends the waiting, stores the transaction id and lets handleStartTransactionStatus write the
 * record or stop a refused session. Shared state is handled under stateLock in short blocks that
 * end before messages are queued or charging is stopped, since the mutex is not recursive.
 */
#include "startTransaction.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "bus/busOutbound.h"
#include "config/configStore.h"
#include "frameIdTag.h"
#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "frames/ocppTime.h"
#include "json/jsonWriter.h"
#include "link/senderRingBuffer.h"
#include "logging.h"
#include "meterSample.h"
#include "records/records.h"
#include "records/transactionRecord.h"
#include "reserveNow.h"
#include "statusNotification.h"
#include "statusWords.h"
#include "stores/reservationStore.h"

namespace {

enum { START_TRANSACTION_PAYLOAD = 512, LOW_CURRENT_LIMIT = 5 };
// Null until setChargingStopper runs; stopChargingNow does nothing before that.
std::atomic<ChargingStopper> chargingStopper{nullptr};

// The central system refused the idTag of a running start.
void refuseTransaction(const char *timestamp)
{
    // With the setting at 0 a refusal sets no stop reason and sends no status; the caller still
    // marks the transaction as confirmed.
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
    stopChargingNow();
    statusNotificationRequest("SuspendedEVSE", "NoError", connector, timestamp);
}

// An accepted start under a current limit of 0 to 5 A is reported SuspendedEVSE, once.
void acceptTransaction(const char *timestamp)
{
    std::string idTag;
    bool suspended;
    int connector;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        ConnectorState &c = connectorState;
        bootHeartbeatState.meterTimer = 0;
        idTag = runningIdTag();
        int pilot = c.pilotState;
        // A negative limit fails the first test and does not count as low. With authorize_flag 1,
        // pilot 4 and nothing reported yet, a limit of 5 is reported and 6 is not.
        suspended = c.charging_profile_current_limit >= 0 && c.charging_profile_current_limit <= LOW_CURRENT_LIMIT &&
                    transactionState.authorize_flag == 1 && !c.suspendedEvseReported && (pilot == 4 || pilot == 2);
        // Marked under the same lock as the test, so two answers cannot both report it.
        if (suspended)
            c.suspendedEvseReported = 1;
        connector = c.ownConnectorId;
    }
    writeTransactionRecord(idTag, timestamp);
    if (suspended)
        statusNotificationRequest("SuspendedEVSE", "NoError", connector, timestamp);
}

// The transaction id of the answer; an answer without a usable one leaves the id unknown.
void takeTransactionId(const AnswerMembers &members)
{
    char text[16];
    if (answerMember(members, "transactionId", text, sizeof text))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- transactionId: %s\n", text);
    char *end = nullptr;
    long id = strtol(text, &end, 10);
    // The whole text must be a number from 1 to INT32_MAX: 42 is taken, while 0, -3, 42x and empty
    // text store -1.
    bool usable = text[0] && *end == '\0' && id > 0 && id <= INT32_MAX;
    if (!usable)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "StartTransaction answer without a usable transactionId: \"%s\"\n", text);
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.starttransaction_transactionId = usable ? static_cast<int32_t>(id) : -1;
}

// keep: the frame becomes the copy the resends send.
void buildStartTransaction(int connectorId, const char *idTag, int meterStart, const char *timestamp, bool keep)
{
    std::string tag = frameIdTag(idTag, "StartTransaction");
    bool reserved;
    int reservationId;
    {
        // Flag and id are copied together, so they describe the same reservation. The copy decides
        // both whether the frame names it and whether it is removed below.
        std::lock_guard<std::mutex> hold(stateLock);
        reserved = reservationState.reserved;
        reservationId = reservationState.reservationId;
    }
    char frame[START_TRANSACTION_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[START_TRANSACTION_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("StartTransaction", frame, sizeof frame, SLOT_START_TRANSACTION);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddInt("connectorId", connectorId);
    jwAddString("idTag", tag.c_str());
    jwAddInt("meterStart", meterStart);
    jwAddString("timestamp", timestamp);
    if (reserved)
        jwAddInt("reservationId", reservationId);
    int result = jwClose();
    printf("reservation id: %d\n", reservationId);
    // Naming the reservation uses it up: it leaves the record and the store even if the frame
    // cannot be completed afterwards. handleStartTransactionStatus then finds nothing to clear,
    // unless a new reservation has come in between.
    if (reserved) {
        printf("reserved id charge started.\n ");
        {
            std::lock_guard<std::mutex> hold(stateLock);
            reservationState.reserved = 0;
        }
        deleteReservations();
    }
    // A frame that cannot be completed is neither kept nor queued.
    if (completeFrame(__func__, frame, sizeof frame, payload, result) != 0)
        return;
    if (keep) {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(transactionState.start_transaction_request_try_array, frame);
        printf("start_transaction_request_try_array = %s\n", frame);
    }
    enqueueOutgoingMessage(frame, static_cast<uint8_t>(connectorId));
}

}  // namespace

void startTransactionRequest(int connectorId, const char *idTag, int meterStart, const char *timestamp)
{
    bool first;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // While no attempt is counted, this frame becomes the copy for the resends; later calls
        // leave the kept copy alone.
        first = transactionState.startTransactionAttempts == 0;
    }
    buildStartTransaction(connectorId, idTag, meterStart, timestamp, first);
}

// One tick of the start's timer, so the retry interval is measured in calls of this method. It
// decides under the locks and acts after they are released.
void startTransactionRetryStep()
{
    int interval, attemptsAllowed;
    bool freeMode;
    std::string freeModeIdTag;
    {
        // The configuration is read and its lock released before stateLock is taken, so the two
        // are not nested here.
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        interval = configWorkingCopy(ConfigKey::TransactionMessageRetryInterval);
        attemptsAllowed = configWorkingCopy(ConfigKey::TransactionMessageAttempts);
        freeMode = configWorkingCopy(ConfigKey::FreeModeActive) == 1;
        freeModeIdTag = configText(ConfigKey::FreeModeRFID);
    }
    enum { NOTHING, BUILD, RESEND } send = NOTHING;
    std::string idTag, kept;
    int meterStart = 0, connector;
    bool stop = false;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        connector = connectorState.ownConnectorId;
        t.startTransactionRetryTimer++;
        // The wait grows with the attempts. With an interval of 60, the first attempt is due at
        // once, the second 60 calls later and the third 120 calls after that.
        if (t.startTransactionRetryTimer >= interval * t.startTransactionAttempts) {
            if (t.startTransactionAttempts == 0) {
                // A transaction resumed in free mode sends no start. Its kept copy is emptied, so
                // the resend branch also passes it over, although its attempts are still counted.
                if (!(freeMode && t.resumedTransaction)) {
                    send = BUILD;
                    idTag = freeMode ? freeModeIdTag : runningIdTag();
                    meterStart = meterReadings.totalEnergy;
                } else {
                    t.start_transaction_request_try_array[0] = '\0';  // the last start's frame is not this one's
                }
                // A new transaction: nothing of the last one decides how this one stops.
                memset(t.stopReason, 0, sizeof t.stopReason);
                t.remoteStartDeciding = 0;
            } else if (t.start_transaction_request_try_array[0] || !t.resumedTransaction) {
                send = RESEND;
                kept = t.start_transaction_request_try_array;
            }
            // Set for each due attempt, including one that sends nothing.
            t.startTransactionSent = 1;
            t.transactionStarted = 1;
            t.startTransactionRetryTimer = 0;
            t.startTransactionAttempts++;
        }
        // Compares the count just raised: with 3 allowed, the call that makes the third attempt
        // also ends the pending start. A frame chosen above is still queued before charging is
        // stopped.
        if (t.startTransactionAttempts >= attemptsAllowed) {
            stop = true;
            t.startTransactionPending = 0;
        }
    }
    if (send == BUILD) {
        // The time is taken once, when the frame is built. Resends repeat the kept text, so they
        // report the original start time.
        char timestamp[TIMESTAMP_TEXT];
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        buildStartTransaction(1, idTag.c_str(), frameEnergy(meterStart), timestamp, true);
    } else if (send == RESEND && !kept.empty()) {
        // The copy may be empty in a transaction that was not resumed, hence the test on kept
        // before queuing.
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "StartTransaction sent again\n");
        enqueueOutgoingMessage(kept.c_str(), static_cast<uint8_t>(connector));
    }
    if (stop) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "StartTransaction not answered, charging stopped\n");
        stopChargingNow();
    }
}

void parseStartTransactionResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Start Transaction Message Received :\n");
    {
        // Cleared before the answer is read, so an answer without a usable id or status ends the
        // waiting too.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.startTransactionPending = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    logIdTagInfo(members);
    char status[16];
    if (answerMember(members, "status", status, sizeof status))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- status: %s\n", status);
    // Stored before the status is handled, so the id is in place when the transaction record is
    // written.
    takeTransactionId(members);
    handleStartTransactionStatus(statusWordToCode(status));
}

void handleStartTransactionStatus(int code)
{
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    bool reserved;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        reserved = reservationState.reserved;
    }
    // The transaction has begun: no reservation holds the connector any more.
    if (reserved)
        clearReservation();
    // Free mode is tested before the code, so a refusal cannot stop such a session. Its record
    // takes cardIdTag, not runningIdTag.
    if (configWorkingCopy(ConfigKey::FreeModeActive)) {
        std::string idTag;
        {
            std::lock_guard<std::mutex> hold(stateLock);
            idTag = transactionState.cardIdTag;
        }
        writeTransactionRecord(idTag, timestamp);
    } else if (code == STATUS_ACCEPTED) {
        // A code that is neither accepted nor in the refusal range writes no record and stops
        // nothing, but the transaction is still marked confirmed below. The range test relies on
        // the order of the status codes.
        acceptTransaction(timestamp);
    } else if (code >= STATUS_BLOCKED && code <= STATUS_CONCURRENT_TX) {
        refuseTransaction(timestamp);
    }
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.transactionConfirmed = 1;
    transactionState.remote_id_send = 0;
}

void stopChargingNow()
{
    // Copied once, so a change of stopper between test and call cannot lead to a null call.
    ChargingStopper stopper = chargingStopper;
    if (stopper)
        stopper();
}

void setChargingStopper(ChargingStopper stopper)
{
    chargingStopper = stopper;
}
