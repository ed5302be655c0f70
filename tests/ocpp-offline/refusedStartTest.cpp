// The central system refuses the replayed start of a transaction that
// charged offline: StopTransactionOnInvalidId decides whether charging
// stops, and only once the replay is done.
#include "offlineRows.h"

namespace {
class RefusedStart : public OfflineRows {};

std::vector<std::pair<std::string, std::string>> refusalKeys(const char *stopOnInvalid)
{
    auto keys = onlyRule("AllowOfflineTxForUnknownId");
    keys.emplace_back("StopTransactionOnInvalidId", stopOnInvalid);
    return keys;
}
}  // namespace

TEST_F(RefusedStart, StopTransactionOnInvalidIdDecides)
{
    startStation();
    const OfflineRow rows[] = {
        {"StopTransactionOnInvalidId true", refusalKeys("true"), "REFUSED1", 0, OfflineRow::StopByRefusal, 81,
         "Invalid"},
        {"StopTransactionOnInvalidId false", refusalKeys("false"), "REFUSED2", 0, OfflineRow::StopOnlineByCard, 82,
         "Invalid"},
    };
    for (const OfflineRow &row : rows) {
        SCOPED_TRACE(row.name);
        run(row);
        if (HasFatalFailure())
            return;
    }
}
