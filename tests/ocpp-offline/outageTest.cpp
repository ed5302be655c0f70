// The central system goes while a transaction charges and comes back before
// or after its stop; a transaction started online keeps its own id, also
// when the central system gave it 1, the placeholder of an offline start.
#include "offlineRows.h"

namespace {
class Outage : public OfflineRows {};
}  // namespace

TEST_F(Outage, TransactionsAcrossAnOutage)
{
    startStation();
    const OfflineRow rows[] = {
        {"started offline, back while charging", onlyRule("AllowOfflineTxForUnknownId"), "ACROSS1", 0,
         OfflineRow::StopOnlineByCard, 61},
        {"started online with id 1, back after the stop", {}, "ONLINE1", 1, OfflineRow::StopOfflineByCard},
        {"started online, back before the stop", {}, "ONLINE2", 42, OfflineRow::StopOnlineByCard},
    };
    for (const OfflineRow &row : rows) {
        SCOPED_TRACE(row.name);
        run(row);
        if (HasFatalFailure())
            return;
    }
}
