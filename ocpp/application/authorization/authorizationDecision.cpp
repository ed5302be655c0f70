/*
 * Decides whether an idTag may start a charge, and applies the central system's answer when it was
 * asked. authorizeLocally tries the local list, then the cache, then the offline rule for unknown
 * tags, and sends Authorize only when none of them accepted and the link is up. Both paths follow
 * one pattern: change the transaction state under stateLock, send the resulting messages without
 * it, then lock again to set startRequested. Lookups and cache updates also run outside that lock.
 */
#include "authorization/authorization.h"

#include "authorization/authorizationActions.h"
#include "stores/authorizationCacheStore.h"
#include "authorize.h"
#include "bus/busOutbound.h"
#include "stores/localListStore.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "link/webSocketLinkState.h"

#include <cstdio>
#include <string>

namespace {

bool stationOffline()
{
    return offlineQueueState.offline_flag == 1;
}

bool centralSystemOnline()
{
    return webSocketLinkState.centralSystemOnline == 1;
}

// The idTag is accepted here: the display hears Accepted, power delivery
// starts, and the supervisor waits for the cable. offlineTag: the tag was
// accepted only because the station is offline.
void acceptLocally(const std::string &idTag, bool offlineTag)
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        copyText(transactionState.acceptedRFID, idTag.c_str());
        // Cleared so that the newly accepted start counts as not yet sent.
        transactionState.startTransactionSent = 0;
        transactionState.rfid_tag_send = 1;
        if (offlineTag)
            copyText(transactionState.offline_rfidTag, idTag.c_str());
    }
    AuthorizationActions actions;
    actions.authorizationResponse = STATUS_ACCEPTED;
    actions.smartCommand = SMART_START_CHARGING;
    sendAuthorizationActions(actions);
    // startRequested is set in a second locked step, after the messages, so the start is not
    // marked as requested before Accepted and the start command have been handed on.
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.startRequested = 1;
}

}  // namespace

void authorizeLocally(const char *idTag)
{
    if (!isUsableIdTag(idTag)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "no usable idTag to authorise\n");
        return;
    }
    std::string tag = idTag;
    AuthorizationSettings settings = readAuthorizationSettings();
    // Read once, so that both offline rules below judge by the same answer.
    bool offline = stationOffline();
    bool accepted = false;
    // LocalPreAuthorize opens the list and the cache at any time, LocalAuthorizeOffline only while
    // offline. With just the latter set and the station online, both lookups are skipped and the
    // central system is asked.
    if (settings.localPreAuthorize || (settings.localAuthorizeOffline && offline)) {
        if (settings.localAuthListEnabled) {
            if (lookupLocalList(tag) == 1) {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "LocalPreAuthorize is called\n\n");
                acceptLocally(tag, false);
                accepted = true;
            } else {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "LocalPreAuthorize is called\nId is not in local list\n");
            }
        }
        // The cache is asked only if the list was switched off or did not accept the tag, so a tag
        // is accepted once at most.
        if (!accepted && settings.authorizationCacheEnabled) {
            if (lookupAuthorizationCache(tag) == 1) {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "AuthorizationCacheEnabled is called\n\n");
                acceptLocally(tag, false);
                accepted = true;
            } else {
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "AuthorizationCacheEnabled is called\nId is not in cache list\n");
            }
        }
        // Runs whether or not a lookup accepted the tag; the flag stays as it is only when this
        // whole block was skipped.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remote_start_message_received = 0;
    }
    if (accepted)
        return;
    if (settings.allowOfflineTxForUnknownId && offline) {
        {
            std::lock_guard<std::mutex> hold(stateLock);
            transactionState.offline_rfidTag[0] = '\0';
        }
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "AllowOfflineTxForUnknownId is called\n\n");
        acceptLocally(tag, true);
        return;
    }
    // This flag is separate from the offline flag. If the station is not marked offline and the
    // link is not up either, neither rule applies and only the warning remains.
    if (centralSystemOnline()) {
        authorizeRequest(tag.c_str());
        return;
    }
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "idTag %s can be decided neither here nor by the central system\n",
                tag.c_str());
}

void applyAuthorizationStatus(int status)
{
    AuthorizationSettings settings = readAuthorizationSettings();
    bool online = centralSystemOnline();
    AuthorizationActions actions;
    std::string cardTag;
    bool cacheInsert = false;
    bool cacheDelete = false;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        TransactionState &t = transactionState;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "free_mode_flag: %d  %s  %d.........\n", settings.freeModeActive,
                    settings.freeModeRfid.c_str(), t.chargingAuthorised);
        // Copied under the lock because the cache is updated after its release, when the shared
        // tag may have changed.
        cardTag = t.cardIdTag;
        // Free mode comes before the status: while nothing is authorised yet, even a Blocked
        // answer leads to Accepted and a start under the free-mode tag, and the cache is left
        // alone.
        if (settings.freeModeActive && t.chargingAuthorised == 0) {
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "inside if .....\n");
            copyText(t.acceptedRFID, settings.freeModeRfid.c_str());
            t.chargingAuthorised = 1;
            t.free_mode_send = 1;
            t.startTransactionSent = 0;
            actions.authorizationResponse = STATUS_ACCEPTED;
            actions.smartCommand = SMART_START_CHARGING;
        } else if (status == STATUS_ACCEPTED) {
            copyText(t.acceptedRFID, t.cardIdTag);
            t.chargingAuthorised = 1;
            t.startTransactionSent = 0;
            actions.authorizationResponse = STATUS_ACCEPTED;
            actions.smartCommand = SMART_START_CHARGING;
            cacheInsert = settings.authorizationCacheEnabled && online;
        } else if (status >= STATUS_BLOCKED && status <= STATUS_CONCURRENT_TX) {
            // In free mode with a charge already authorised, the refusal is not sent to the
            // display, but the flags below are still cleared.
            if (!settings.freeModeActive)
                actions.authorizationResponse = status;
            t.remoteStarted = 0;
            // A refused remote start must not start once the vehicle is plugged in.
            t.remoteStartRequested = 0;
            t.preparingSent = 0;
            // A refused tag leaves the cache, so a later lookup cannot accept it from there. As
            // with the insert, this needs the cache enabled and the central system online.
            cacheDelete = settings.authorizationCacheEnabled && online;
        }
    }
    sendAuthorizationActions(actions);
    // Only the two accepting branches set this command, so a refusal does not request a start.
    if (actions.smartCommand == SMART_START_CHARGING) {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.startRequested = 1;
    }
    // With no usable card tag, for example when it is empty, there is no entry to add or remove.
    if (!isUsableIdTag(cardTag.c_str()))
        return;
    if (cacheInsert)
        insertAuthorizationCache(cardTag);
    if (cacheDelete)
        deleteAuthorizationCacheEntry(cardTag);
}
