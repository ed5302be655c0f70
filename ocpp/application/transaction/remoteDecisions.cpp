/*
 * Decides remote start and stop requests against the shared station records and sends the answers
 * that follow. A decision is made and its flags are set in one go under stateLock; the messages go
 * out after the lock is released, and the lock is taken again for what has to change afterwards. A
 * start either begins at once or runs through the card rules, in which case remoteStartDeciding
 * holds off further starts until the Authorize is settled.
 */
#include "transaction/remoteDecisions.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "authorization/authorization.h"
#include "authorization/authorizationActions.h"
#include "bus/busOutbound.h"
#include "frames/oneMemberAnswers.h"
#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"

namespace {

enum RemoteStart { REMOTE_REFUSED, REMOTE_STARTED, REMOTE_THROUGH_CARD_RULES };

// Caller holds stateLock.
bool refused(const char *idTag, int connectorId, int connectors)
{
    const TransactionState &t = transactionState;
    const ConnectorState &c = connectorState;
    int pilot = c.pilotState;
    // The null test comes first, so the later uses of idTag in decide may rely on a non-empty
    // text. With one connector, -1 and 1 pass while -2, 0 and 2 are refused.
    bool refuse = !idTag || !idTag[0] || pilot == 3 || pilot == 5 || connectorId == 0 || connectorId < -1 || connectorId > connectors ||
                  t.authorize_flag == 1 || c.chargerAvailability == 0 || t.remoteStartDeciding;
    if (!refuse)
        return false;
    printf("conn id: %d\n", connectorId);
    printf("actual state: %d\n", pilot);
    printf("string len: %zu\n", idTag ? strlen(idTag) : 0);
    printf("chargerAvailability: %d\n", c.chargerAvailability);
    printf("remote_start_message_received: %d\n", t.remote_start_message_received);
    return true;
}

// Caller holds stateLock.
RemoteStart decide(const char *idTag, int connectorId, int connectors, bool authorizeRemote, bool &startCharging)
{
    TransactionState &t = transactionState;
    if (refused(idTag, connectorId, connectors))
        return REMOTE_REFUSED;
    t.startTransactionSent = 0;
    bool reserved = reservationState.reserved;
    // Compared before the idTag is turned to upper case, so the spelling has to match the
    // reservation exactly.
    if (reserved && strcmp(idTag, reservationState.reservationIdTag) != 0)
        return REMOTE_REFUSED;
    copyText(t.IdTagRemoteStart, idTag);
    toUpperInPlace(t.IdTagRemoteStart);
    // takeStop reads this later to choose the remote idTag over the card's for the
    // StopTransaction.
    t.remoteStarted = 1;
    t.remote_id_send = 1;
    if (authorizeRemote) {
        // Decided once the card rules (and their Authorize) are through.
        t.remoteStartDeciding = 1;
        return REMOTE_THROUGH_CARD_RULES;
    }
    t.chargingAuthorised = 1;
    // Under a reservation the start is accepted without a start command to smart charging; the
    // display is still told.
    startCharging = !reserved;
    return REMOTE_STARTED;
}

}  // namespace

bool decideRemoteStart(const char *uniqueId, const char *idTag, int connectorId)
{
    updateTimestamp();
    int connectors;
    bool authorizeRemote;
    {
        // The settings are copied and this lock is released before stateLock is taken, so the two
        // are not held together here.
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        connectors = configWorkingCopy(ConfigKey::NumberOfConnectors);
        authorizeRemote = configWorkingCopy(ConfigKey::AuthorizeRemoteTxRequests) == 1;
    }
    bool startCharging = false;
    RemoteStart decision;
    std::string cardTag;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        decision = decide(idTag, connectorId, connectors, authorizeRemote, startCharging);
        // The card rules get the idTag as received when a reservation holds the connector.
        cardTag = reservationState.reserved ? idTag : transactionState.IdTagRemoteStart;
    }
    if (decision == REMOTE_REFUSED) {
        remoteStartTransactionResponse(uniqueId, "Rejected");
        return false;
    }
    // The answer goes out before the card rules run, so the central system sees "Accepted" ahead
    // of the Authorize request that may follow.
    remoteStartTransactionResponse(uniqueId, "Accepted");
    if (decision == REMOTE_STARTED) {
        uart_message(BUS_AUTHORIZATION_RESPONSE, STATUS_ACCEPTED);
        if (startCharging)
            smartChargeSendMessage(SMART_START_CHARGING);
    } else {
        // Called without stateLock, which is not recursive: code that takes it again on the same
        // thread would deadlock.
        handleCardPresented(cardTag.c_str());
    }
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.remoteStartRequested = 1;
    // Accepted locally (list, cache, offline rule): nothing is left to decide.
    if (!transactionState.authorizeAwaitingAnswer)
        transactionState.remoteStartDeciding = 0;
    return true;
}

void decideRemoteStop(const char *uniqueId, int transactionId)
{
    bool accepted;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        // The test against -1 is needed because the stored id can be -1 when nothing runs, and a
        // request for -1 would then match.
        accepted = transactionId != -1 && transactionId == t.starttransaction_transactionId && t.authorize_flag == 1;
        if (accepted) {
            printf("accepted\n");
            // Only marks the reason; stopTransactionStep reads it when it builds the
            // StopTransaction, where a reason earlier in its order goes first.
            t.stopReason[STOP_REMOTE] = 1;
            t.rfid_tag_send = 0;
            t.remote_id_send = 1;
            t.stopInProgress = 1;
        } else {
            printf("trans id: %d\n", transactionId);
            printf("trans_id: %d\n", t.starttransaction_transactionId);
            printf("charging start check: %d\n", t.authorize_flag);
        }
    }
    if (!accepted) {
        remoteStopTransactionResponse(uniqueId, "Rejected");
        return;
    }
    // The answer to the display carries the remote idTag, which is forgotten afterwards.
    uart_message(BUS_AUTHORIZATION_RESPONSE, STATUS_ACCEPTED);
    smartChargeSendMessage(SMART_STOP_CHARGING);
    remoteStopTransactionResponse(uniqueId, "Accepted");
    // The lock was released for sending, so it is taken again to clear the two tags.
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.rfidValue[0] = '\0';
    transactionState.IdTagRemoteStart[0] = '\0';
}
