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
    size_t stops = 0;
    for (const StoredFrame &frame : lastStored)
        if (frame.action == "StopTransaction") {
            stops++;
            ASSERT_TRUE(frame.payload.contains("transactionData"));
            EXPECT_EQ(frame.payload["transactionData"][0]["sampledValue"].size(), 12u);
            // From the member to the frame's end: longer than a 2047-character read would take.
            size_t length = frame.text.size() - frame.text.find("\"transactionData\"");
            EXPECT_GT(length, 2047u);
            std::printf("stored transactionData: %zu characters\n", length);
        }
    EXPECT_EQ(stops, 1u);
}
