// A transaction started offline by each card rule, ended offline by the
// same card or by the vehicle leaving: replayed whole once the central
// system is back. Offline, the card road asks the cache only under
// LocalAuthorizeOffline, and a card in the cache alone is not in the list.
#include "offlineRows.h"
#include "stationStores.h"

namespace {
class OfflineCards : public OfflineRows {};
}  // namespace

TEST_F(OfflineCards, StartedAndStoppedOfflineByEachRule)
{
    writeLocalList({"LISTED1"});
    writeAuthorizationCache({"CACHED1"});
    startStation();
    const OfflineRow rows[] = {
        {"unknown card allowed, the same card stops it", onlyRule("AllowOfflineTxForUnknownId"), "UNKNOWN1", 0,
         OfflineRow::StopOfflineByCard, 71},
        {"listed card, the same card stops it", onlyRule("LocalAuthorizeOffline"), "LISTED1", 0,
         OfflineRow::StopOfflineByCard, 72},
        {"cached card, the vehicle leaves", {{"LocalAuthorizeOffline", "true"}, {"AuthorizationCacheEnabled", "true"}},
         "CACHED1", 0,
         OfflineRow::UnplugOffline, 73},
    };
    for (const OfflineRow &row : rows) {
        SCOPED_TRACE(row.name);
        run(row);
        if (HasFatalFailure())
            return;
    }
}
