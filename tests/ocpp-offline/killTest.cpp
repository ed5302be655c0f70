// ocpp killed (SIGKILL) while transaction frames are stored, and between a
// replayed frame's send and its answer: after the restart nothing is lost,
// only the unanswered frame arrives twice (with its unique id), order holds.
#include "offlineStation.h"
#include "station_files.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Every start here is made offline by a card that the tests put on no list and in no cache, so it
// rests on AllowOfflineTxForUnknownId. Each test gives its StartTransaction an id of its own, 51
// to 54, which the replayed frames must then carry.
class Killed : public OfflineStation {
protected:
    void startAllowingUnknownCards()
    {
        startStation({{fixtures::Db::Webconfig, "ocppConfigurations", "AllowOfflineTxForUnknownId", "TRUE"}});
    }
    void answerStartsWith(int transactionId)
    {
        central.setAnswer("StartTransaction", {{"transactionId", transactionId}, {"idTagInfo", {{"status", "Accepted"}}}});
    }
};

// A record without an outbound flag counts as outbound and so does not match. Comparing the unique
// id as well ties the match to one stored frame, not just to its action.
bool isCallOf(const json &record, const std::string &action, const std::string &uniqueId)
{
    return record.value("event", "") == "call" && !record.value("outbound", true) &&
           record.value("method", "") == action && record.value("messageId", "") == uniqueId;
}

}  // namespace

TEST_F(Killed, RightAfterAFrameWasStored)
{
    startAllowingUnknownCards();
    goOffline();
    chargeOffline("KILLED1");
    ASSERT_TRUE(waitForStored("MeterValues", 1));
    killOcpp();
    // Read once the process is dead, so no row can be added between this snapshot and the kill.
    std::vector<StoredFrame> before = storedFrames();
    restartOcpp();
    // The kill cut the transaction short: the new start closes it behind what was stored.
    ASSERT_TRUE(waitForStored("StopTransaction", 1));
    std::vector<StoredFrame> stored = storedFrames();
    // Exactly one row more: if the kill left a StartTransaction and one MeterValues, the restart
    // must leave three rows, the first two with their old unique ids.
    ASSERT_EQ(stored.size(), before.size() + 1);
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_EQ(stored[i].uniqueId, before[i].uniqueId) << "row " << stored[i].row;
    EXPECT_EQ(stored.back().payload.value("reason", ""), "PowerLoss");
    EXPECT_EQ(stored.back().payload.value("idTag", ""), "KILLED1");
    station.agent.unplug();
    // Marked before the link returns, so that the line that ends the replay cannot be written
    // ahead of the mark.
    size_t logFrom = logMark();
    comeBack([&] { answerStartsWith(51); });
    ASSERT_TRUE(waitForReplayDone(logFrom));
    expectDelivered(stored);
    expectStoreEmptyAndFilesParse();
    EXPECT_TRUE(harness::readFile("/var/lib/holmak/OfflineStartTxnIdFile.json").empty());
}

TEST_F(Killed, BetweenAReplayedFrameAndItsAnswer)
{
    startAllowingUnknownCards();
    struct Case {
        const char *action;  // left unanswered until the kill
        const char *card;
        int transactionId;
    } cases[] = {{"StartTransaction", "KILLED2", 52}, {"MeterValues", "KILLED3", 53}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        goOffline();
        chargeOffline(c.card);
        ASSERT_TRUE(waitForStored("MeterValues", 1));
        stopByCard(c.card);
        ASSERT_TRUE(waitForStored("StopTransaction", 1));
        station.agent.unplug();
        std::vector<StoredFrame> stored = storedFrames();
        std::string uniqueId;
        // Several MeterValues can be stored. The replay goes in row order, so the first one is the
        // frame that is left waiting for its answer.
        for (const StoredFrame &frame : stored)
            if (uniqueId.empty() && frame.action == c.action)
                uniqueId = frame.uniqueId;
        size_t from = comeBack([&] {
            answerStartsWith(c.transactionId);
            central.noAnswer(c.action);
        });
        ASSERT_TRUE(central.waitFor([&](const json &r) { return isCallOf(r, c.action, uniqueId); }, 60s, from));
        killOcpp();
        // For StartTransaction, noAnswer came after the answer with the id, so that answer is set
        // again before the restart. The MeterValues case had its start answered before the kill,
        // and the frames sent after it must still carry 53.
        if (std::string(c.action) == "StartTransaction")
            answerStartsWith(c.transactionId);
        else
            central.defaultAnswer(c.action);
        size_t logFrom = logMark();
        restartOcpp();
        ASSERT_TRUE(waitForReplayDone(logFrom));
        // Two copies are expected of the frame with this unique id, one from each side of the
        // kill, and one copy of every other frame.
        expectDelivered(stored, uniqueId);
        expectStoreEmptyAndFilesParse();
        EXPECT_TRUE(harness::readFile("/var/lib/holmak/OfflineStartTxnIdFile.json").empty());
        // A failed ASSERT in a helper leaves only that helper. Without this check the next case
        // would run on a station in an unknown state.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Killed, RightAfterTheReplayedStopWasAnswered)
{
    startAllowingUnknownCards();
    goOffline();
    chargeOffline("KILLED4");
    ASSERT_TRUE(waitForStored("MeterValues", 1));
    stopByCard("KILLED4");
    ASSERT_TRUE(waitForStored("StopTransaction", 1));
    station.agent.unplug();
    std::vector<StoredFrame> stored = storedFrames();
    size_t logFrom = logMark();
    comeBack([&] { answerStartsWith(54); });
    std::string stopRow = std::to_string(stored.back().row);
    ASSERT_TRUE(waitForLogAfter("replayed row " + stopRow + " answered and deleted", logFrom, 60s));
    killOcpp();
    // Taken after the kill, so the stop delivered before it is not counted as sent again.
    size_t again = mark();
    logFrom = logMark();
    restartOcpp();
    // The store may already be empty here, so an empty store alone would not show that the new
    // process has connected again.
    ASSERT_TRUE(central.waitForCall("BootNotification", 60s, again));
    ASSERT_TRUE(waitForReplayDone(logFrom));
    expectDelivered(stored);
    EXPECT_TRUE(calls("StopTransaction", again).empty()) << "an answered stop was sent again";
    expectStoreEmptyAndFilesParse();
}
