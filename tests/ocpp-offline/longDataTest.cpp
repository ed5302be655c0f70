// Every measurand on three phases: the stored StopTransaction's
// transactionData is long, and it reaches the central system whole.
#include "offlineRows.h"

#include <cstdio>

namespace {
class LongData : public OfflineRows {};
}  // namespace

TEST_F(LongData, TransactionDataArrivesWhole)
{
    startStation();
    station.agent.setNumberOfPhases(1);  // the board's 1: a three-phase supply
    const std::string all =
        "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import,Current.Offered,Power.Offered";
    auto keys = onlyRule("AllowOfflineTxForUnknownId");
    keys.insert(keys.end(), {{"MeterValuesSampledData", all}, {"StopTxnSampledData", all}});
    run({"all measurands on three phases", keys, "LONGDATA1", 0, OfflineRow::StopOfflineByCard, 91});
    size_t longest = 0;
    for (const StoredFrame &frame : lastStored)
        if (frame.action == "StopTransaction") {
            ASSERT_TRUE(frame.payload.contains("transactionData"));
            longest = std::max(longest, frame.payload["transactionData"].dump(1).size());
            EXPECT_EQ(frame.payload["transactionData"][0]["sampledValue"].size(), 12u);
        }
    std::printf("stored transactionData: %zu characters\n", longest);
}
