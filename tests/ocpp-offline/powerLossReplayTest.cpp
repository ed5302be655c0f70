// A transaction cut by a power loss, at the next start of ocpp before the
// board reported a pilot state, as the central system sees it: after the
// BootNotification and the status notifications, ContinueChargingAfterPowerLoss
// resumes it or closes it with exactly one "PowerLoss" stop.
#include "offlineStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
const std::string idTag = "ABCDEFGHIJ0123456789";  // 20 characters, the longest an idTag may be

class PowerLossReplay : public OfflineStation {
protected:
    // The record is set before startStation(), because the file has to be there when ocpp starts.
    // With `online` false the central system is down at that moment, so a stop for the cut
    // transaction has to go through the store first.
    void startAfterPowerLoss(const char *continueCharging, bool online)
    {
        // The raw literals break off inside the quotes of Idtag so that the constant can be
        // spliced in. TotalEnergy is the string "1234" here, while the stop is expected to carry
        // the number 1234 as meterStop and CurrentTime as its timestamp.
        powerLossRecordText = R"({"Idtag":")" + idTag +
                              R"(","TransactionId":4711,"CurrentTime":"2026-01-01T00:00:00Z","TotalEnergy":"1234","Offline":0})";
        startStation({{fixtures::Db::Webconfig, "ocppConfigurations", "ContinueChargingAfterPowerLoss", continueCharging}},
                     online);
    }

    // The BootNotification, then a StatusNotification, then the outcome, all after `from`.
    void expectOutcomeAfterStatuses(size_t from, const json &outcome)
    {
        std::vector<json> records = central.records();
        // Gives the index of the first match from `start` on, or the number of records when
        // nothing matches. Without a BootNotification, boot and status both become that number and
        // the first EXPECT_LT fails.
        auto at = [&](const std::function<bool(const json &)> &match, size_t start) {
            for (size_t i = start; i < records.size(); i++)
                if (match(records[i]))
                    return i;
            return records.size();
        };
        auto inbound = [](const char *action) {
            return [action](const json &r) {
                return r.value("event", "") == "call" && !r.value("outbound", true) && r.value("method", "") == action;
            };
        };
        size_t boot = at(inbound("BootNotification"), from);
        size_t status = at(inbound("StatusNotification"), boot);
        // Searched from record 0 and not from `status`, so that an outcome sent too early is found
        // at its real place and fails the comparison below.
        size_t seen = at([&](const json &r) { return r == outcome; }, 0);
        EXPECT_LT(boot, status);
        EXPECT_LT(status, seen) << "the outcome came before the status notifications";
    }
};

}  // namespace

TEST_F(PowerLossReplay, ChargingContinuesWithTheRecordedTransaction)
{
    startAfterPowerLoss("TRUE", true);
    EXPECT_TRUE(station.waitForLog("pilot state: -1", answerTimeout));
    EXPECT_TRUE(smartCommand(0, 1, answerTimeout)) << "charging is not started again";
    // The counterpart of the FALSE case, where a stop for the same record is stored at this point.
    EXPECT_TRUE(storedFrames().empty()) << "a resumed transaction is not closed";
    station.agent.plugIn();
    station.agent.startCharging();
    station.agent.sendMeterValues();
    // The id 4711 exists only in the record file, so finding it in MeterValues shows that the
    // recorded transaction goes on. The default -1 keeps calls without an id from matching.
    auto meterValues = central.waitFor(
        [](const json &r) {
            return r.value("event", "") == "call" && r.value("method", "") == "MeterValues" &&
                   r["params"].value("transactionId", -1) == 4711;
        },
        answerTimeout);
    ASSERT_TRUE(meterValues) << "no MeterValues of the resumed transaction";
    expectOutcomeAfterStatuses(0, *meterValues);
    // Marked before the cable is pulled, so that nextCall() cannot miss a stop that follows at
    // once.
    size_t ended = mark();
    station.agent.pullCable();
    json stop = nextCall("StopTransaction", ended);
    EXPECT_EQ(stop["params"].value("transactionId", -1), 4711);
    EXPECT_EQ(stop["params"].value("idTag", ""), idTag);
    EXPECT_EQ(stop["params"].value("reason", ""), "EVDisconnected");
    EXPECT_TRUE(calls("StartTransaction").empty()) << "a resumed transaction is not started again";
    EXPECT_TRUE(eventually([] { return powerLossRecord().empty(); }));
    expectStoreEmptyAndFilesParse();
}

TEST_F(PowerLossReplay, OnePowerLossStopIsStoredAndDelivered)
{
    startAfterPowerLoss("FALSE", false);
    ASSERT_TRUE(waitForStored("StopTransaction", 1));
    std::vector<StoredFrame> stored = storedFrames();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].payload.value("transactionId", -1), 4711);
    EXPECT_EQ(stored[0].payload.value("meterStop", -1), 1234);
    EXPECT_EQ(stored[0].payload.value("timestamp", ""), "2026-01-01T00:00:00Z");
    EXPECT_EQ(stored[0].payload.value("reason", ""), "PowerLoss");
    EXPECT_EQ(stored[0].payload.value("idTag", ""), idTag);
    EXPECT_TRUE(powerLossRecord().empty()) << "the record outlives its stored stop";
    // Both the log mark and the stored frames are taken before comeBack(), since the replay
    // empties the store and its end is recognised by log lines after this mark.
    size_t logFrom = logMark();
    size_t from = comeBack();
    ASSERT_TRUE(waitForReplayDone(logFrom));
    std::vector<json> delivered = expectDelivered(stored);
    ASSERT_EQ(delivered.size(), 1u);
    expectOutcomeAfterStatuses(from, delivered[0]);
    expectStoreEmptyAndFilesParse();

    // A later start finds nothing left to close.
    station.program.stop();
    size_t again = mark();
    logFrom = logMark();
    restartOcpp();
    ASSERT_TRUE(central.waitForCall("BootNotification", 60s, again));
    // The stops are counted only after this line of the new run's log, not right after the
    // BootNotification, which would be too early to notice another one.
    ASSERT_TRUE(waitForLogAfter("inside else if cache_row_number", logFrom));
    // Counts over the whole test: the stop delivered before the restart is the one expected.
    EXPECT_EQ(calls("StopTransaction").size(), 1u) << "a second PowerLoss stop";
    expectStoreEmptyAndFilesParse();
}
