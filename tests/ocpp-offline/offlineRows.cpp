/*
 * Plays one table row against the running station: sets the card rules, charges across an outage,
 * brings the central system back and checks what arrived. A row either starts online, before the
 * link is cut, or offline, after it. It ends in the outage, with a stop that is stored and
 * replayed, or after the replay, with a stop that is sent live. Both ways meet in the same closing
 * checks: one StopTransaction with the real id, the reason and the card, and nothing left in the
 * store.
 */
#include "offlineRows.h"

#include "station_files.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;

json startAnswer(int transactionId, const std::string &status)
{
    return {{"transactionId", transactionId}, {"idTagInfo", {{"status", status}}}};
}

// Both stops by card, offline and online, fall to the default.
const char *reasonOf(OfflineRow::End end)
{
    switch (end) {
    case OfflineRow::UnplugOffline:
        return "EVDisconnected";
    case OfflineRow::StopByRefusal:
        return "DeAuthorized";
    default:
        return "Local";
    }
}

}  // namespace

// Writes all three rules each time, so one switched on by an earlier row is switched off again. A
// key that is none of the three gives all "false".
std::vector<std::pair<std::string, std::string>> onlyRule(const std::string &key)
{
    std::vector<std::pair<std::string, std::string>> keys;
    for (const char *rule : {"AllowOfflineTxForUnknownId", "LocalAuthorizeOffline", "AuthorizationCacheEnabled"})
        keys.emplace_back(rule, key == rule ? "true" : "false");
    return keys;
}

void OfflineRows::run(const OfflineRow &row)
{
    for (const auto &[key, value] : row.keys)
        change(key, value);
    if (row.onlineId) {
        central.setAnswer("StartTransaction", startAnswer(row.onlineId, "Accepted"));
        json start = chargeWith(row.card);
        ASSERT_FALSE(start.empty());
        // The link may be cut only once the station's start has its answer; otherwise the outage
        // would catch a start without an id.
        ASSERT_TRUE(eventually([&] { return answeredTransactionId(start["messageId"]) == row.onlineId; }));
    }
    goOffline();
    if (!row.onlineId)
        chargeOffline(row.card);
    ASSERT_TRUE(waitForStored("MeterValues", 1)) << "no MeterValues stored while charging offline";
    bool endsOffline = row.end == OfflineRow::StopOfflineByCard || row.end == OfflineRow::UnplugOffline;
    if (row.end == OfflineRow::StopOfflineByCard)
        stopByCard(row.card);
    if (row.end == OfflineRow::UnplugOffline)
        station.agent.pullCable();
    if (endsOffline) {
        ASSERT_TRUE(waitForStored("StopTransaction", 1)) << "no StopTransaction stored";
        station.agent.unplug();
    }
    // Read before the link returns, since the replay deletes the rows.
    std::vector<StoredFrame> stored = storedFrames();
    lastStored = stored;
    size_t logFrom = logMark();
    // Marked ahead of the replay, because the refusal of a replayed start can stop charging while
    // the replay still runs.
    size_t smartFrom = smart.frameCount();
    size_t from = comeBack([&] {
        central.setAnswer("StartTransaction", startAnswer(row.replayedId, row.replayedStatus));
    });
    ASSERT_TRUE(waitForReplayDone(logFrom)) << "the replay did not end";
    std::vector<json> delivered = expectDelivered(stored);
    // With onlineId 0 and replayedId 71 the transaction is 71; one started online keeps the id it
    // got before the outage.
    int realId = row.onlineId ? row.onlineId : row.replayedId;

    size_t ended = mark();
    if (row.end == OfflineRow::StopOnlineByCard) {
        if (row.replayedStatus != "Accepted") {
            EXPECT_TRUE(waitForLogAfter("StopTransactionOnInvalidIdFlag is false, so charging will be continue", logFrom));
            // The zero timeout looks only at commands already received. It has to come before
            // stopByCard, which brings a stop command itself.
            EXPECT_FALSE(smartCommand(smartFrom, 2, 0s)) << "charging stopped for a refused start";
        }
        stopByCard(row.card);
    }
    if (row.end == OfflineRow::StopByRefusal) {
        EXPECT_TRUE(stopCommand(smartFrom)) << "the refused start does not stop charging";
        station.agent.stopCharging();
    }
    if (!endsOffline) {
        json stop = nextCall("StopTransaction", ended);
        EXPECT_EQ(stop["params"].value("transactionId", -1), realId);
        if (!delivered.empty()) {
            EXPECT_GT(stop.value("time", 0.0), delivered.back().value("time", 0.0)) << "sent during the replay";
        }
        station.agent.unplug();
        EXPECT_TRUE(statusNotification(ended, "Available", answerTimeout));
    }
    // Counted from the return of the link, so a replayed stop and a live one for the same
    // transaction would show up as two.
    std::vector<json> stops = calls("StopTransaction", from);
    ASSERT_EQ(stops.size(), 1u) << "one StopTransaction for the transaction";
    EXPECT_EQ(stops[0]["params"].value("transactionId", -1), realId);
    EXPECT_EQ(stops[0]["params"].value("reason", ""), reasonOf(row.end));
    EXPECT_EQ(stops[0]["params"].value("idTag", ""), row.card);
    for (const json &meterValues : calls("MeterValues", from))
        EXPECT_EQ(meterValues["params"].value("transactionId", -1), realId) << meterValues.dump();
    expectStoreEmptyAndFilesParse();
    // Polled, because the file may be emptied a little after the stop has arrived.
    EXPECT_TRUE(eventually([] { return harness::readFile("/var/lib/holmak/OfflineStartTxnIdFile.json").empty(); }))
        << "the offline start's id outlives its transaction";
}
