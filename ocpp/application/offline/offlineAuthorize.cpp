/*
 * Decides an Authorize from the station's own settings and stores. readOfflineAuthorizeRules takes
 * the three switches as a snapshot, and decideOfflineAuthorize goes through them, asking a store
 * only when its switch is on. The decision thus depends on its arguments and the two stores alone.
 */
#include "offline/offlineAuthorize.h"

#include "config/configStore.h"
#include "logging.h"
#include "stores/authorizationCacheStore.h"
#include "stores/localListStore.h"

OfflineAuthorizeRules readOfflineAuthorizeRules()
{
    OfflineAuthorizeRules rules;
    // A switch counts as on only at exactly 1.
    rules.allowUnknownId = configWorkingCopy(ConfigKey::AllowOfflineTxForUnknownId) == 1;
    rules.localListOffline = configWorkingCopy(ConfigKey::LocalAuthorizeOffline) == 1;
    rules.cacheEnabled = configWorkingCopy(ConfigKey::AuthorizationCacheEnabled) == 1;
    return rules;
}

OfflineAuthorizeAnswer decideOfflineAuthorize(const std::string &idTag, const OfflineAuthorizeRules &rules)
{
    // Separates a refusal from having no rule: one lookup made without a hit gives INVALID, while
    // all switches off gives NO_RULE.
    bool asked = false;
    if (rules.allowUnknownId) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "write autho response\n");
        return OFFLINE_AUTHORIZE_ACCEPTED;
    }
    if (rules.localListOffline) {
        asked = true;
        if (lookupLocalList(idTag) == 1) {
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "write autho response\n");
            return OFFLINE_AUTHORIZE_ACCEPTED;
        }
    }
    if (rules.cacheEnabled) {
        asked = true;
        if (lookupAuthorizationCache(idTag) == 1) {
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "write autho response\n");
            return OFFLINE_AUTHORIZE_ACCEPTED;
        }
    }
    return asked ? OFFLINE_AUTHORIZE_INVALID : OFFLINE_AUTHORIZE_NO_RULE;
}
