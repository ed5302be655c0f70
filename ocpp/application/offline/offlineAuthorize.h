// The answer to an Authorize while offline, from the offline rules.
#pragma once

#include <string>

enum OfflineAuthorizeAnswer {
    OFFLINE_AUTHORIZE_ACCEPTED,
    OFFLINE_AUTHORIZE_INVALID,  // the local list or the cache was asked and did not know the card
    OFFLINE_AUTHORIZE_NO_RULE   // no offline rule applies
};

struct OfflineAuthorizeRules {
    bool allowUnknownId = false;     // AllowOfflineTxForUnknownId
    bool localListOffline = false;   // LocalAuthorizeOffline
    bool cacheEnabled = false;       // AuthorizationCacheEnabled
};

OfflineAuthorizeRules readOfflineAuthorizeRules();

// One answer: Accepted at the first rule that accepts, in the order unknown
// id, local list, cache.
OfflineAuthorizeAnswer decideOfflineAuthorize(const std::string &idTag, const OfflineAuthorizeRules &rules);
