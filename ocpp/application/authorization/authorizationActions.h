// What an authorisation rule decided under the state lock, sent once the lock
// is released.
#pragma once

#include <string>

struct AuthorizationActions {
    int authorizationResponse = -1;         // StatusWordCode for "AuthorizationResponse"; -1 none
    int smartCommand = -1;                  // start or stop charging on the smart-charging link; -1 none
    int ledMode = -1;                       // power-board LED mode; -1 none
    const char *connectorStatus = nullptr;  // StatusNotification with NoError for the own connector
};

// Sends, in this order: the AuthorizationResponse, the smart-charging
// command, the LED mode and the StatusNotification.
void sendAuthorizationActions(const AuthorizationActions &actions);

// A start that waited for the cable is given up: power delivery stops, the
// connector is reported free again (Reserved while a reservation holds it)
// and the start's flags are cleared. Caller holds stateLock.
void abandonWaitingStart(AuthorizationActions &actions);

// The configuration keys the rules read, copied out of the store before the
// state lock is taken.
struct AuthorizationSettings {
    bool localPreAuthorize;
    bool localAuthorizeOffline;
    bool localAuthListEnabled;
    bool authorizationCacheEnabled;
    bool allowOfflineTxForUnknownId;
    bool freeModeActive;
    int connectionTimeOut;
    std::string freeModeRfid;
};

AuthorizationSettings readAuthorizationSettings();

// True when the idTag is one a rule may act on (1 to CARD_IDTAG_MAX characters).
bool isUsableIdTag(const char *idTag);
// True when both tags are usable and equal: an empty stored tag never matches.
bool sameIdTag(const char *presented, const char *stored);
