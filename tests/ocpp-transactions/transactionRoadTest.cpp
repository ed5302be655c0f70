// Transactions one after another in one run: how each ends decides the
// StopTransaction reason and whether "Finishing" follows; a reason left over
// from one stop never decides the next.
#include "transactionStation.h"

#include <functional>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
// Each constant is one bit of the word handed to setFaultState: 1u << 19 is 524288 and 1u << 20 is
// 1048576, so a case can set one without the other.
const uint32_t lockFailure = 1u << 19;
const uint32_t overCurrent = 1u << 20;

class TransactionRoad : public TransactionStation {};

}  // namespace

// The six cases share one station and one start of ocpp, so whatever a stop leaves behind meets
// the next case. The order of the table matters: CARD6 checks what CARD5 left pending.
TEST_F(TransactionRoad, EachEndGivesItsReasonAndStatus)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "0"}});
    EXPECT_TRUE(statusNotification(0, "Available", answerTimeout));
    EXPECT_EQ(statuses(0, 0), std::vector<std::string>{"Available"});
    // Counted before the limit goes out, so that only a later board command can satisfy the wait.
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, answerTimeout));

    // The loop sets a non-zero `fault` and waits for the stop command before it runs `end`.
    // `after` must match the reported statuses exactly, so an additional or missing one fails the
    // case.
    struct Case {
        const char *name;
        const char *card;
        uint32_t fault;  // set while charging
        std::function<void()> end;
        const char *reason;
        std::vector<std::string> after;  // statuses of connector 1 from the end until the connector is free
    } cases[] = {
        {"unplugged", "CARD1", 0, [this] { station.agent.pullCable(); }, "EVDisconnected",
         {"Finishing", "Available"}},
        {"the same card again", "CARD2", 0,
         [this] {
             size_t from = smart.frameCount();
             size_t agentFrom = present("CARD2");
             auto answer = authorizationResponse(agentFrom, answerTimeout);
             // A failed ASSERT leaves only this lambda; the loop still goes on to look for
             // StopTransaction.
             ASSERT_TRUE(answer);
             EXPECT_EQ(*answer, json({{"status", "Accepted"}, {"idTag", "CARD2"}}));
             EXPECT_TRUE(stopCommand(from));
             station.agent.stopCharging();
         },
         "Local", {"Finishing", "Available"}},
        {"permanent lock failure", "CARD3", lockFailure, [this] { station.agent.stopCharging(); },
         "Other", {"Faulted", "Available"}},
        {"permanent over-current", "CARD4", overCurrent, [this] { station.agent.stopCharging(); },
         "Other", {"Faulted", "Available"}},
        // Two reasons pending: the unplug comes first in the order.
        {"lock failure and unplug", "CARD5", lockFailure, [this] { station.agent.pullCable(); },
         "EVDisconnected", {"Faulted", "Available"}},
        // The lock failure's Other was not used above and must not stop this one.
        {"the next card after two reasons", "CARD6", 0,
         [this] {
             size_t agentFrom = present("CARD6");
             ASSERT_TRUE(authorizationResponse(agentFrom, answerTimeout));
             station.agent.stopCharging();
         },
         "Local", {"Finishing", "Available"}},
    };
    std::vector<int> transactionIds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t from = mark();
        json start = chargeWith(c.card);
        ASSERT_FALSE(start.empty());
        EXPECT_EQ(start["params"]["idTag"], c.card);
        EXPECT_EQ(start["params"]["connectorId"], 1);
        int meterStart = start["params"]["meterStart"];
        // answeredTransactionId reads the records without waiting and would give -1 if the answer
        // were not in yet, so the matching callResult is awaited first.
        ASSERT_TRUE(central.waitFor(
            [&](const json &r) { return r.value("event", "") == "callResult" && r.value("method", "") == "StartTransaction" &&
                                        r.value("messageId", "") == start["messageId"]; },
            answerTimeout));
        int transactionId = answeredTransactionId(start["messageId"]);
        transactionIds.push_back(transactionId);
        EXPECT_TRUE(eventually([&] {
            // Parsing without exceptions turns an empty or half-written file into a discarded
            // value, which is no object and so only means another poll.
            json record = json::parse(powerLossRecord(), nullptr, false);
            return record.is_object() && record.value("TransactionId", 0) == transactionId;
        })) << "the accepted start is kept for a power loss";
        station.agent.sendMeterValues();  // the meter moves on while charging
        // `smartFrom` numbers frames on the smart-charging link, `ended` records of the central
        // system; they are not interchangeable. Both are taken before the fault, so that Faulted
        // and the stop command it brings are included.
        size_t smartFrom = smart.frameCount();
        size_t ended = mark();
        if (c.fault) {
            station.agent.setFaultState(c.fault);
            ASSERT_TRUE(statusNotification(ended, "Faulted", answerTimeout));
            EXPECT_TRUE(stopCommand(smartFrom)) << "a permanent fault stops charging";
        }
        c.end();
        json stop = nextCall("StopTransaction", ended);
        EXPECT_EQ(stop["params"]["transactionId"], transactionId);
        EXPECT_EQ(stop["params"]["reason"], c.reason);
        EXPECT_EQ(stop["params"]["idTag"], c.card);
        EXPECT_GT(stop["params"]["meterStop"].get<int>(), meterStart);
        // The search starts at `smartFrom` again, so in a fault case the command already seen
        // above satisfies it.
        EXPECT_TRUE(stopCommand(smartFrom));
        // The connector is freed: the fault cleared, the vehicle gone.
        if (c.fault)
            station.agent.setFaultState(0);
        station.agent.unplug();
        EXPECT_TRUE(statusNotification(ended, "Available", answerTimeout));
        // Compared only after Available has arrived: CARD5 gives Faulted, Available, with no
        // Finishing although the cable was pulled.
        EXPECT_EQ(statuses(ended), c.after);
        // The power-loss record goes with the answer to StopTransaction.
        EXPECT_TRUE(eventually([] { return powerLossRecord().empty(); }));
        EXPECT_EQ(calls("StartTransaction", from).size(), 1u) << "an answered start is not sent again";
    }
    // Starts at 1 because each id is compared with its predecessor.
    for (size_t i = 1; i < transactionIds.size(); i++)
        EXPECT_NE(transactionIds[i], transactionIds[i - 1]);
    EXPECT_TRUE(calls("MeterValues").empty()) << "MeterValueSampleInterval 0 sends no MeterValues";
    expectNoValidationFailures();
}
