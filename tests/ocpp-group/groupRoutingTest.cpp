// A station with NumberOfConnectors 2 serves only its own connector: what the
// central system asks of connectors 2 to 5 is neither answered nor acted on,
// whatever shape the message has, while everything else, and the station's
// own calls, take their usual road. NumberOfConnectors 1 routes nothing.
#include "transactionStation.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 15s;
// Carried by the requests that name a card, so a trace of them is found.
const char *const droppedCard = "GROUPDROP";

const fixtures::Override connectors(const char *count)
{
    return {fixtures::Db::Webconfig, "ocppConfigurations", "NumberOfConnectors", count};
}

class GroupRouting : public TransactionStation {
protected:
    // A ChangeAvailability Inoperative of the test before leaves the file behind.
    void SetUp() override { std::remove("/var/lib/holmak/changeAvailabiltyFile.json"); }

    struct Sent {
        std::string id;
        bool handled;
    };

    // A raw CALL of that action; connectorId < 0 leaves the member out.
    void sendCall(const std::string &id, const std::string &action, json request, int connectorId, bool handled)
    {
        if (connectorId >= 0)
            request["connectorId"] = connectorId;
        sendRaw(id, json::array({2, id, action, request}).dump(), handled);
    }
    void sendRaw(const std::string &id, const std::string &text, bool handled)
    {
        central.sendRaw(text);
        sent.push_back({id, handled});
    }

    // The ids of the station's answers (CALLRESULT or CALLERROR) after record `from`.
    std::set<std::string> answeredIds(size_t from)
    {
        std::set<std::string> ids;
        std::vector<harness::CentralSystem::Record> records = central.records();
        for (size_t i = from; i < records.size(); i++) {
            const auto &record = records[i];
            if (record.value("event", "") != "message" || record.value("outbound", true))
                continue;
            json message = json::parse(record.value("message", ""), nullptr, false);
            if (message.is_array() && message.size() >= 2 && (message[0] == 3 || message[0] == 4) &&
                message[1].is_string())
                ids.insert(message[1].get<std::string>());
        }
        return ids;
    }
    bool answerArrives(const std::string &id, size_t from)
    {
        return central
            .waitFor(
                [&](const auto &record) {
                    return record.value("event", "") == "message" && !record.value("outbound", true) &&
                           record.value("message", "").find("\"" + id + "\"") != std::string::npos;
                },
                answerTimeout, from)
            .has_value();
    }

    // Sends a last request that is always answered. The station handles
    // received messages and sends its answers in order, so once that answer
    // is in, any answer to the messages before it is in too.
    void expectEachAnsweredOrDropped(size_t recordsFrom, size_t agentFrom, size_t smartFrom, bool expectQuiet)
    {
        const std::string last = "last-" + std::to_string(sent.size());
        central.sendRaw(json::array({2, last, "GetConfiguration", {{"key", {"NumberOfConnectors"}}}}).dump());
        ASSERT_TRUE(answerArrives(last, recordsFrom)) << "the station stopped answering\n"
                                                      << station.program.output();
        // The handlers that act later answer later: wait for each handled one.
        for (const Sent &s : sent) {
            if (s.handled) {
                EXPECT_TRUE(answerArrives(s.id, recordsFrom)) << s.id << " got no answer";
            }
        }
        std::set<std::string> answered = answeredIds(recordsFrom);
        for (const Sent &s : sent) {
            if (!s.handled) {
                EXPECT_EQ(answered.count(s.id), 0u) << s.id << " was answered";
            }
        }
        if (!expectQuiet)
            return;
        // Nothing of a dropped request reached the power board or the smart-charging service.
        std::vector<standins::Frame> frames = station.agent.frames();
        for (size_t i = agentFrom; i < frames.size(); i++)
            if (frames[i].direction == standins::Frame::Direction::In) {
                EXPECT_EQ(frames[i].body.find(droppedCard), std::string::npos) << frames[i].body;
                EXPECT_FALSE(standins::receivedFrom("OCPP1.6", "command")(frames[i])) << frames[i].body;
            }
        EXPECT_EQ(smart.frameCount(), smartFrom) << "the smart-charging service heard of a dropped request";
    }

    std::vector<Sent> sent;
};

// Each routed action with a member that must not matter for it.
const struct Routed {
    const char *action;
    json request;
} routed[] = {
    {"RemoteStartTransaction", {{"idTag", droppedCard}}},
    {"ChangeAvailability", {{"type", "Inoperative"}}},
    {"UnlockConnector", json::object()},
    {"ReserveNow", {{"expiryDate", "2030-01-01T00:00:00Z"}, {"idTag", droppedCard}, {"reservationId", 7}}},
    {"TriggerMessage", {{"requestedMessage", "StatusNotification"}}},
    {"SetChargingProfile",
     {{"csChargingProfiles",
       {{"chargingProfileId", 9},
        {"stackLevel", 0},
        {"chargingProfilePurpose", "TxDefaultProfile"},
        {"chargingProfileKind", "Absolute"},
        {"chargingSchedule",
         {{"chargingRateUnit", "A"}, {"chargingSchedulePeriod", {{{"startPeriod", 0}, {"limit", 6}}}}}}}}}},
};

}  // namespace

TEST_F(GroupRouting, RequestsForSlaveConnectorsAreNeverAnswered)
{
    startOnline({connectors("2")});
    ASSERT_TRUE(station.program.waitForOutput(std::regex("master 1, slave 0"), answerTimeout));
    // Only the requests for connectors 2 to 5 are answered by nobody.
    size_t records = central.records().size();
    size_t agentFrom = station.agent.frameCount();
    size_t smartFrom = smart.frameCount();
    for (const Routed &r : routed)
        for (int connectorId : {2, 5})
            sendCall(std::string(r.action) + "-" + std::to_string(connectorId), r.action, r.request, connectorId,
                     false);
    // Shapes that once fooled the routing, all meant for connector 3.
    sendRaw("array-first",
            R"([2,"array-first","RemoteStartTransaction",{"idTag":"GROUPDROP","chargingProfile":)"
            R"({"chargingProfileId":1,"stackLevel":0,"chargingProfilePurpose":"TxProfile",)"
            R"("chargingProfileKind":"Relative","chargingSchedule":{"chargingRateUnit":"A",)"
            R"("chargingSchedulePeriod":[{"startPeriod":0,"limit":6}]}},"connectorId":3}])",
            false);
    sendRaw("nested-one", R"([2,"nested-one","UnlockConnector",{"connectorId":3,"x":{"connectorId":1}}])", false);
    sendRaw("value-as-key",
            R"([2,"value-as-key","TriggerMessage",{"requestedMessage":"connectorId","connectorId":3}])", false);
    central.sendFragments(R"([2,"in-pieces","UnlockConnector",{"connectorId":3}])", 3);
    sent.push_back({"in-pieces", false});
    // Only calls and answers take this road; none of these may stop the station.
    sendRaw("blank-first", R"([ 2,"blank-first","UnlockConnector",{"connectorId":1}])", false);
    central.sendRaw(R"([4,"no-such-call","GenericError","",{}])");
    central.sendRaw("this is not JSON");
    central.sendRaw("");
    expectEachAnsweredOrDropped(records, agentFrom, smartFrom, true);
    EXPECT_TRUE(station.program.running());
}

TEST_F(GroupRouting, TheStationsOwnConnectorIsServed)
{
    startOnline({connectors("2")});
    // Handled: answered, NotImplemented included, whatever the handler does.
    size_t records = central.records().size();
    for (const Routed &r : routed)
        for (int connectorId : {-1, 0, 1, 6})
            sendCall(std::string(r.action) + "-" + std::to_string(connectorId), r.action, r.request, connectorId,
                     true);
    sendCall("RemoteStopTransaction-3", "RemoteStopTransaction", {{"transactionId", 1}}, 3, true);
    sendRaw("nested-slave", R"([2,"nested-slave","UnlockConnector",{"x":{"connectorId":2},"connectorId":1}])",
            true);
    sendRaw("value-only", R"([2,"value-only","TriggerMessage",{"requestedMessage":"connectorId"}])", true);
    central.sendFragments(R"([2,"in-pieces","UnlockConnector",{"connectorId":1}])", 4);
    sent.push_back({"in-pieces", true});
    expectEachAnsweredOrDropped(records, 0, 0, false);
    // Last, as the station may restart on it.
    size_t before = central.records().size();
    sendCall("Reset-2", "Reset", {{"type", "Soft"}}, 2, true);
    EXPECT_TRUE(answerArrives("Reset-2", before));
}

TEST_F(GroupRouting, TheStationsOwnCallsAreAnsweredThroughTheMasterRoad)
{
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 2;
    startOnline({connectors("2")}, options);
    EXPECT_TRUE(station.waitForLog("BootStatus: 0", answerTimeout));
    EXPECT_TRUE(station.waitForLog("HeartBeat Message Received", answerTimeout));
    central.setIdTagStatus("BLOCK1", "Blocked");
    auto refused = authorizationResponse(present("BLOCK1"), answerTimeout);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["status"], "Blocked");

    // A whole transaction: each answer must reach the station for the next step.
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, answerTimeout));
    json start = chargeWith("CARD1");
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start["params"]["connectorId"], 1);
    int transactionId = -1;
    ASSERT_TRUE(eventually([&] {
        transactionId = answeredTransactionId(start["messageId"]);
        json record = json::parse(powerLossRecord(), nullptr, false);
        return transactionId > 0 && record.is_object() && record.value("TransactionId", 0) == transactionId;
    })) << "the StartTransaction answer did not reach the station";
    size_t ended = mark();
    station.agent.pullCable();
    json stop = nextCall("StopTransaction", ended);
    EXPECT_EQ(stop["params"]["transactionId"], transactionId);
    EXPECT_TRUE(eventually([] { return powerLossRecord().empty(); }))
        << "the StopTransaction answer did not reach the station";
    expectNoValidationFailures();
}

TEST_F(GroupRouting, OneConnectorRoutesNothing)
{
    startOnline({connectors("1")});
    ASSERT_TRUE(station.program.waitForOutput(std::regex("master 0, slave 0"), answerTimeout));
    size_t records = central.records().size();
    for (const Routed &r : routed)
        sendCall(std::string(r.action) + "-2", r.action, r.request, 2, true);
    sendRaw("blank-first", R"([ 2,"blank-first","UnlockConnector",{"connectorId":1}])", true);
    expectEachAnsweredOrDropped(records, 0, 0, false);
}
