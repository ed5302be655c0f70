// Bad input on the transaction road: answers without a usable transactionId,
// pilot codes outside the table, a faultState that is not a number, negative
// and huge energy. Each is logged, the program goes on and every frame the
// central system sees is valid.
#include "bus_messages.h"
#include "transactionStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
class BadInput : public TransactionStation {
protected:
    // The start is answered by hand with this payload.
    void answerRaw(const json &start, const std::string &payload)
    {
        central.sendRaw("[3,\"" + start["messageId"].get<std::string>() + "\"," + payload + "]");
    }
    void sendEnergy(long perPhase) { station.agent.broadcast(standins::bus::phaseEvent("totalEnergyEvent", perPhase)); }
};

}  // namespace

TEST_F(BadInput, IsLoggedAndNothingInvalidLeaves)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "1"}});
    struct Case {
        const char *card;
        const char *answer;
    } cases[] = {
        {"RAW1", R"({"idTagInfo":{"status":"Accepted"}})"},
        {"RAW2", R"({"idTagInfo":{"status":"Accepted"},"transactionId":0})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        central.noAnswer("StartTransaction");
        json start = chargeWith(c.card);
        ASSERT_FALSE(start.empty());
        answerRaw(start, c.answer);
        EXPECT_TRUE(station.waitForLog("StartTransaction answer without a usable transactionId", answerTimeout));
        size_t charging = mark();
        json sample = nextCall("MeterValues", charging);
        EXPECT_FALSE(sample["params"].contains("transactionId")) << sample.dump();
        station.agent.pullCable();
        EXPECT_TRUE(station.waitForLog("StopTransaction \\(EVDisconnected\\) not sent", answerTimeout));
        EXPECT_TRUE(statusNotification(charging, "Available", answerTimeout));
        EXPECT_TRUE(calls("StopTransaction", charging).empty());
    }

    central.defaultAnswer("StartTransaction");
    json start = chargeWith("GOOD1");
    ASSERT_FALSE(start.empty());
    size_t from = mark();
    station.agent.setPilotState(9);
    station.agent.setPilotState(-3);
    EXPECT_TRUE(station.waitForLog("pilot state -3 is not one the notifier knows", answerTimeout));
    station.agent.broadcast(json{{"type", "faultState"}, {"data", {{"value", "abc"}}}}.dump());
    EXPECT_TRUE(station.waitForLog("faultState is not an unsigned number: abc", answerTimeout));
    station.agent.setPilotState(5);
    sendEnergy(-100);
    EXPECT_TRUE(station.waitForLog("energy -300 Wh out of range, sent as 0", answerTimeout));
    sendEnergy(2000000000);
    size_t huge = mark();
    json sample = nextCall("MeterValues", huge);
    EXPECT_TRUE(eventually([&] {
        for (const json &call : calls("MeterValues", huge))
            for (const json &value : call["params"]["meterValue"][0]["sampledValue"])
                if (value["measurand"] == "Energy.Active.Import.Register" && value["value"] == "2147483647")
                    return true;
        return false;
    })) << "huge energy stays at the 32-bit bound";
    // Back at 5 the connector is charging again; the codes outside the table report nothing.
    for (const std::string &status : statuses(from))
        EXPECT_EQ(status, "Charging");
    station.agent.pullCable();
    json stop = nextCall("StopTransaction", from);
    EXPECT_EQ(stop["params"]["meterStop"], 2147483647);
    EXPECT_EQ(stop["params"]["reason"], "EVDisconnected");
    expectNoValidationFailures();
}
