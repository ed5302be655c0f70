// What the StartTransaction answer decides: withheld, the kept frame goes out
// again with its unique id until the attempts are used, then charging stops;
// refused, charging stops and the transaction ends "DeAuthorized".
#include "transactionStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;
class StartAnswer : public TransactionStation {};
}  // namespace

TEST_F(StartAnswer, WithheldIsResentThenChargingStops)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "TransactionMessageAttempts", "3"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "TransactionMessageRetryInterval", "2"}});
    central.noAnswer("StartTransaction");
    size_t from = mark();
    json start = chargeWith("WAIT1");
    ASSERT_FALSE(start.empty());
    ASSERT_TRUE(station.waitForLog("StartTransaction not answered, charging stopped", answerTimeout));
    // The last attempt leaves in the step that stops charging.
    EXPECT_TRUE(eventually([&] { return framesSent("StartTransaction", from).size() >= 3; }));
    std::vector<json> starts = framesSent("StartTransaction", from);
    ASSERT_EQ(starts.size(), 3u);
    for (const json &resent : starts) {
        EXPECT_EQ(resent[1], start["messageId"]);
        EXPECT_EQ(resent[3], start["params"]);
    }
    // The central system never gave an id: nothing to stop there.
    size_t ended = mark();
    station.agent.stopCharging();
    EXPECT_TRUE(station.waitForLog("StopTransaction \\(Local\\) not sent", answerTimeout));
    station.agent.unplug();
    EXPECT_TRUE(statusNotification(ended, "Available", answerTimeout));
    EXPECT_TRUE(calls("StopTransaction").empty());
    EXPECT_EQ(framesSent("StartTransaction", from).size(), 3u) << "no frame after the last attempt";
    expectNoValidationFailures();
}

TEST_F(StartAnswer, RefusedStopsChargingAndEndsDeAuthorized)
{
    startOnline();
    central.setAnswer("StartTransaction", {{"transactionId", 41}, {"idTagInfo", {{"status", "Invalid"}}}});
    size_t smartFrom = smart.frameCount();
    size_t from = mark();
    json start = chargeWith("BAD1");
    ASSERT_FALSE(start.empty());
    EXPECT_TRUE(stopCommand(smartFrom)) << "StopTransactionOnInvalidId is true";
    EXPECT_TRUE(statusNotification(from, "SuspendedEVSE", answerTimeout));
    size_t ended = mark();
    station.agent.stopCharging();
    json stop = nextCall("StopTransaction", ended);
    EXPECT_EQ(stop["params"]["transactionId"], 41);
    EXPECT_EQ(stop["params"]["reason"], "DeAuthorized");
    EXPECT_TRUE(statusNotification(ended, "Finishing", answerTimeout));
    expectNoValidationFailures();
}
