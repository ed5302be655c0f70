/*
 * Carries out what an authorisation rule decided and holds the small helpers the rules share. A
 * rule fills an AuthorizationActions while it holds stateLock, releases the lock and passes the
 * record to sendAuthorizationActions, which skips the fields left at their defaults. Settings are
 * copied out beforehand, so the configuration lock and the state lock are not held together.
 */
#include "authorization/authorizationActions.h"

#include "authorization/authorization.h"
#include "bus/busOutbound.h"
#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "statusNotification.h"

#include <cstring>

// Must be called without stateLock: the status branch takes it, and a std::mutex locked twice by
// one thread can deadlock.
void sendAuthorizationActions(const AuthorizationActions &actions)
{
    if (actions.authorizationResponse >= 0)
        uart_message(BUS_AUTHORIZATION_RESPONSE, actions.authorizationResponse);
    if (actions.smartCommand >= 0)
        smartChargeSendMessage(actions.smartCommand);
    if (actions.ledMode >= 0)
        uart_message(BUS_LED_MODE, actions.ledMode);
    if (actions.connectorStatus) {
        char timestamp[TIMESTAMP_TEXT];
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        int connectorId;
        {
            std::lock_guard<std::mutex> hold(stateLock);
            connectorId = connectorState.ownConnectorId;
        }
        statusNotificationRequest(actions.connectorStatus, "NoError", connectorId, timestamp);
    }
}

void abandonWaitingStart(AuthorizationActions &actions)
{
    TransactionState &t = transactionState;
    actions.smartCommand = SMART_STOP_CHARGING;
    t.availableReported = 1;
    // While a fault is present no status is set, so the connector is not reported as free.
    if (connectorState.faultState == 0)
        actions.connectorStatus = reservationState.reserved ? "Reserved" : "Available";
    t.preparingSent = 0;
    t.startRequested = 0;
    t.remoteStartRequested = 0;
    t.chargingAuthorised = 0;
    t.remoteStarted = 0;
}

AuthorizationSettings readAuthorizationSettings()
{
    // One lock covers all the reads, so the settings belong to the same moment. For the switches,
    // any value other than 1 counts as off.
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    AuthorizationSettings settings;
    settings.localPreAuthorize = configWorkingCopy(ConfigKey::LocalPreAuthorize) == 1;
    settings.localAuthorizeOffline = configWorkingCopy(ConfigKey::LocalAuthorizeOffline) == 1;
    settings.localAuthListEnabled = configWorkingCopy(ConfigKey::LocalAuthListEnabled) == 1;
    settings.authorizationCacheEnabled = configWorkingCopy(ConfigKey::AuthorizationCacheEnabled) == 1;
    settings.allowOfflineTxForUnknownId = configWorkingCopy(ConfigKey::AllowOfflineTxForUnknownId) == 1;
    settings.freeModeActive = configWorkingCopy(ConfigKey::FreeModeActive) == 1;
    settings.connectionTimeOut = configWorkingCopy(ConfigKey::ConnectionTimeOut);
    settings.freeModeRfid = configText(ConfigKey::FreeModeRFID);
    return settings;
}

bool isUsableIdTag(const char *idTag)
{
    // The null test has to come first. A tag of 20 characters is usable, one of 21 is not.
    return idTag && idTag[0] && strlen(idTag) <= CARD_IDTAG_MAX;
}

bool sameIdTag(const char *presented, const char *stored)
{
    return isUsableIdTag(presented) && isUsableIdTag(stored) && strcmp(presented, stored) == 0;
}
