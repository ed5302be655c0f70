/*
 * Decides what a presented card does and carries the decision out. handleCardPresented picks one
 * rule from transactionState, connectorState and reservationState while it holds stateLock, and
 * sets the flags that belong to that rule in the same locked block. Authorising and sending happen
 * after the lock is released, so the rule, the tag and the actions leave the block in local
 * variables.
 */
#include "authorization/authorization.h"

#include "authorization/authorizationActions.h"
#include "bus/busOutbound.h"
#include "logging.h"
#include "frames/ocppTime.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "link/webSocketSession.h"

#include <string>

namespace {

enum CardRule { CARD_IGNORED, CARD_AUTHORIZE, CARD_CANCEL, CARD_REFUSE, CARD_STOP };

// No session: a reserved connector starts only for the reservation's idTag.
// Returns the rule and sets the tag to authorise. Caller holds stateLock.
CardRule startWithCard(const char *idTag, std::string &authorizeTag)
{
    if (reservationState.reserved) {
        if (!sameIdTag(idTag, reservationState.reservationIdTag))
            return CARD_REFUSE;
        // The reservation's own text is stored, not the presented one, so that is what gets
        // authorised through authorizeTag.
        copyText(transactionState.cardIdTag, reservationState.reservationIdTag);
    } else {
        copyText(transactionState.cardIdTag, idTag);
    }
    authorizeTag = transactionState.cardIdTag;
    return CARD_AUTHORIZE;
}

// A session runs: its own card (or the remote-start or offline idTag) stops it.
CardRule stopWithCard(const char *idTag)
{
    const TransactionState &t = transactionState;
    if (sameIdTag(idTag, t.cardIdTag) || sameIdTag(idTag, t.IdTagRemoteStart) || sameIdTag(idTag, t.offline_rfidTag))
        return CARD_STOP;
    return CARD_REFUSE;
}

// Caller holds stateLock.
CardRule chooseRule(const char *idTag, bool linkUsable, std::string &authorizeTag)
{
    const TransactionState &t = transactionState;
    int pilot = connectorState.pilotState;
    bool vehicle = pilot != 0;  // -1, no pilot state yet, counts as present
    // During a fault a started transaction counts as running even when authorize_flag is not 1, so
    // its card can still stop it.
    bool sessionRuns = t.authorize_flag == 1 || (connectorState.faultState != 0 && t.transactionStarted == 1);
    if (linkUsable) {
        if (t.authorize_flag == 0 && t.transactionStarted == 0 && connectorState.faultState == 0 && vehicle)
            return startWithCard(idTag, authorizeTag);
        // This test has to come before the next one, which would otherwise take the second
        // presentation of a card as a new start.
        if (!vehicle && t.authorize_flag == 1)
            return sameIdTag(idTag, t.cardIdTag) ? CARD_CANCEL : CARD_REFUSE;
        if (!vehicle)
            return startWithCard(idTag, authorizeTag);
    }
    // Reached without a usable link too: a running session can then still be stopped by card,
    // while no start is possible.
    if (vehicle && sessionRuns)
        return stopWithCard(idTag);
    return CARD_IGNORED;
}

// The same card again before the cable was plugged. Caller holds stateLock.
void cancelStart(AuthorizationActions &actions)
{
    transactionState.rfid_tag_send = 1;
    actions.authorizationResponse = STATUS_ACCEPTED;
    abandonWaitingStart(actions);
    if (connectorState.faultState == 0 && reservationState.reserved)
        actions.ledMode = 2;
}

}  // namespace

void handleCardPresented(const char *idTag)
{
    if (!isUsableIdTag(idTag)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "card without a usable idTag ignored\n");
        return;
    }
    updateTimestamp();
    bool linkUsable = getConnectionStatus() == 1 || offlineQueueState.offline_flag == 1;
    AuthorizationActions actions;
    std::string authorizeTag;
    CardRule rule;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        rule = chooseRule(idTag, linkUsable, authorizeTag);
        switch (rule) {
        case CARD_CANCEL: cancelStart(actions); break;
        case CARD_REFUSE:
            // Makes a following AuthorizationResponse carry rfidValue, unless remote_id_send is 1,
            // which goes first.
            transactionState.rfid_tag_send = 1;
            actions.authorizationResponse = STATUS_INVALID;
            break;
        case CARD_STOP:
            transactionState.stopReason[STOP_LOCAL] = 1;
            transactionState.rfid_tag_send = 1;
            actions.authorizationResponse = STATUS_ACCEPTED;
            actions.smartCommand = SMART_STOP_CHARGING;
            break;
        case CARD_AUTHORIZE:
        case CARD_IGNORED: break;
        }
    }
    // authorizeLocally gets the copied tag, since cardIdTag may change as soon as stateLock is
    // free.
    switch (rule) {
    case CARD_AUTHORIZE: authorizeLocally(authorizeTag.c_str()); break;
    case CARD_IGNORED: logStandard(LOG_COLOUR_INFO, LOG_INFO, "card %s changes nothing now\n", idTag); break;
    default: sendAuthorizationActions(actions); break;
    }
    if (rule == CARD_STOP) {
        // The answer above carried the card; the next one must not.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.rfidValue[0] = '\0';
    }
}
