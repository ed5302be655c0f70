// RemoteStartTransaction, RemoteStopTransaction, TriggerMessage and
// ExtendedTriggerMessage through the dispatcher: the answer, what follows it
// on the wire, on the bus and on the smart-charging link.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "config/configStore.h"
#include "dispatchStation.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "testSupport.h"

namespace {

using nlohmann::json;

// A TxProfile with this many periods: 7 tokens each, past the dispatcher's token room when long.
json txProfile(const char *purpose, int periods = 1, const char *unit = "A")
{
    // Each period is an object with three keys and three values, 7 tokens with the object itself,
    // so 40 periods alone need 280.
    json schedule = json::array();
    for (int n = 0; n < periods; n++)
        schedule.push_back({{"startPeriod", n * 60}, {"limit", 16}, {"numberPhases", 3}});
    return {{"chargingProfileId", 4},
            {"stackLevel", 0},
            {"chargingProfilePurpose", purpose},
            {"chargingProfileKind", "Absolute"},
            {"chargingSchedule", {{"chargingRateUnit", unit}, {"chargingSchedulePeriod", schedule}}}};
}

// Fixture in which fresh() sets a known station, dispatch() hands one request to the dispatcher,
// and sent() drains the three outputs into one line of text that a test compares whole. An
// unexpected message therefore fails a test just as a missing one does.
class RemoteRequests : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        fresh();
    }
    // Called by SetUp() and again before the table rows, so that a start or trigger of one row
    // does not reach into the next. It puts the flags below back to off, so a test sets its own
    // flags after it.
    void fresh()
    {
        freshConnectedStation();
        // With AuthorizeRemoteTxRequests off a remote start is decided at once; the tests that
        // want an Authorize CALL first switch it on.
        for (ConfigKey key : {ConfigKey::LocalPreAuthorize, ConfigKey::AuthorizeRemoteTxRequests,
                              ConfigKey::FreeModeActive, ConfigKey::BootNotificationAfterConnectionLoss})
            setConfigFlag(key, false);
        setConfigValue(ConfigKey::NumberOfConnectors, "1");
        setConfigValue(ConfigKey::HeartbeatInterval, "300");
        connectorState.pilotState = 2;
    }
    int dispatch(const std::string &action, const std::string &request)
    {
        // The dispatcher takes the action in quotes and, as payload, the rest of the frame after
        // the action's opening quote: for TriggerMessage and an empty object that is
        // TriggerMessage",{}. The request is put in unparsed, so broken JSON can be sent too.
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), (action + "\"," + request).c_str(), "req-7");
    }
    // "answer:<status>" for req-7, "cs:<action>" for each CALL, "bus:<status>(<idTag>)" for each
    // AuthorizationResponse, "smart:<commandId>" or "smart:<type>" on the smart-charging link.
    std::string sent()
    {
        // The parts are grouped by channel: bus, then smart-charging link, then central system.
        // The text therefore shows no order between channels: "bus:Accepted(R1) smart:1
        // answer:Accepted" does not say that the bus message left before the answer.
        std::vector<std::string> parts = takeAuthorizationResponses();
        for (const std::string &frame : takeSmartFrames()) {
            json message = json::parse(frame);
            lastSmart = message;
            parts.push_back("smart:" + (message["type"] == "command"
                                            ? std::to_string(message["data"]["commandId"].get<int>())
                                            : message["type"].get<std::string>()));
        }
        for (const std::string &frame : takeQueuedFrames()) {
            json message = json::parse(frame);
            // An answer is [3,id,payload], so its status is in element 2, while a CALL is
            // [2,id,action,payload] with the action there. An answer to another id gets a mark,
            // which makes the comparison fail.
            if (message[0] == 3)
                parts.push_back("answer:" + message[2].value("status", "") + (message[1] == "req-7" ? "" : "(other id)"));
            else
                parts.push_back("cs:" + message[2].get<std::string>());
            // The last frame wins: for "answer:Accepted cs:Authorize" this is the Authorize CALL,
            // with its id in element 1 and its payload in element 3. With nothing queued the
            // former value stays.
            lastFrame = message;
        }
        std::string text;
        for (const std::string &part : parts)
            text += (text.empty() ? "" : " ") + part;
        return text;
    }
    json lastSmart, lastFrame;
};

}  // namespace

// With AuthorizeRemoteTxRequests off, an accepted start puts an acceptance on the bus and command
// 1 on the smart-charging link; with it on, an Authorize CALL goes out instead. In both cases the
// tag is kept in upper case. A refusal is a handled request answered Rejected, an unreadable one
// gives CALL_MALFORMED and queues nothing here.
TEST_F(RemoteRequests, RemoteStartByIdTagConnectorPurposeAndRemoteAuthorisation)
{
    struct Case {
        const char *name;
        bool authorizeRemote;
        json request;
        int result;
        const char *sent;
        const char *remoteTag;  // IdTagRemoteStart afterwards
    } cases[] = {
        {"started at once, decided in upper case", false, {{"idTag", "remote1"}, {"connectorId", 1}}, CALL_HANDLED,
         "bus:Accepted(REMOTE1) smart:1 answer:Accepted", "REMOTE1"},
        {"no connector named: the own one", false, {{"idTag", "R1"}}, CALL_HANDLED,
         "bus:Accepted(R1) smart:1 answer:Accepted", "R1"},
        {"connector 0", false, {{"idTag", "R1"}, {"connectorId", 0}}, CALL_HANDLED, "answer:Rejected", ""},
        {"connector 2 of one", false, {{"idTag", "R1"}, {"connectorId", 2}}, CALL_HANDLED, "answer:Rejected", ""},
        {"negative connector", false, {{"idTag", "R1"}, {"connectorId", -3}}, CALL_HANDLED, "answer:Rejected", ""},
        {"empty idTag", false, {{"idTag", ""}, {"connectorId", 1}}, CALL_HANDLED, "answer:Rejected", ""},
        {"TxProfile forwarded after the acceptance", false,
         {{"idTag", "R1"}, {"connectorId", 1}, {"chargingProfile", txProfile("TxProfile")}}, CALL_HANDLED,
         "bus:Accepted(R1) smart:1 smart:RemoteStartProfileMessage answer:Accepted", "R1"},
        {"TxProfile of a refused start stays here", false,
         {{"idTag", "R1"}, {"connectorId", 2}, {"chargingProfile", txProfile("TxProfile")}}, CALL_HANDLED,
         "answer:Rejected", ""},
        {"TxDefaultProfile: no decision", false,
         {{"idTag", "R1"}, {"connectorId", 1}, {"chargingProfile", txProfile("TxDefaultProfile")}}, CALL_HANDLED,
         "answer:Rejected", ""},
        {"empty purpose", false, {{"idTag", "R1"}, {"chargingProfile", txProfile("")}}, CALL_HANDLED,
         "answer:Rejected", ""},
        {"authorised first", true, {{"idTag", "r2"}, {"connectorId", 1}}, CALL_HANDLED, "answer:Accepted cs:Authorize",
         "R2"},
        {"authorised first with a TxProfile", true,
         {{"idTag", "R2"}, {"chargingProfile", txProfile("TxProfile")}}, CALL_HANDLED,
         "smart:RemoteStartProfileMessage answer:Accepted cs:Authorize", "R2"},
        {"authorised first, ChargePointMaxProfile", true,
         {{"idTag", "R2"}, {"chargingProfile", txProfile("ChargePointMaxProfile")}}, CALL_HANDLED, "answer:Rejected",
         ""},
        {"a schedule past the token room", false,
         {{"idTag", "R3"}, {"connectorId", 1}, {"chargingProfile", txProfile("TxProfile", 40)}}, CALL_HANDLED,
         "bus:Accepted(R3) smart:1 smart:RemoteStartProfileMessage answer:Accepted", "R3"},
        {"escaped idTag", false, json::parse(R"({"idTag":"\u0041b1"})"), CALL_HANDLED,
         "bus:Accepted(AB1) smart:1 answer:Accepted", "AB1"},
        // What cannot be read is a CALLERROR, never a cut or guessed start.
        {"no idTag", false, {{"connectorId", 1}}, CALL_MALFORMED, "", ""},
        {"idTag a number", false, {{"idTag", 5}}, CALL_MALFORMED, "", ""},
        {"idTag of 21 characters", false, {{"idTag", std::string(21, 'A')}}, CALL_MALFORMED, "", ""},
        {"connectorId a text", false, {{"idTag", "R1"}, {"connectorId", "1"}}, CALL_MALFORMED, "", ""},
        {"connectorId past int", false, {{"idTag", "R1"}, {"connectorId", 99999999999LL}}, CALL_MALFORMED, "", ""},
        {"profile without purpose", false, {{"idTag", "R1"}, {"chargingProfile", {{"stackLevel", 0}}}},
         CALL_MALFORMED, "", ""},
        {"profile a text", false, {{"idTag", "R1"}, {"chargingProfile", "TxProfile"}}, CALL_MALFORMED, "", ""},
    };
    for (const Case &c : cases) {
        fresh();
        // Has to follow fresh(), which switches this flag off.
        setConfigFlag(ConfigKey::AuthorizeRemoteTxRequests, c.authorizeRemote);
        EXPECT_EQ(dispatch("RemoteStartTransaction", c.request.dump()), c.result) << c.name;
        EXPECT_EQ(sent(), c.sent) << c.name;
        EXPECT_STREQ(transactionState.IdTagRemoteStart, c.remoteTag) << c.name;
        // The expected text tells which rows forward a profile. In those rows the profile message
        // is the last smart-charging frame, so lastSmart holds it after sent().
        if (std::string(c.sent).find("RemoteStartProfileMessage") != std::string::npos) {
            EXPECT_EQ(lastSmart["data"], c.request) << c.name << ": the request object, whole";
        }
    }
    EXPECT_EQ(dispatch("RemoteStartTransaction", "[1,2]"), CALL_MALFORMED);
    EXPECT_EQ(sent(), "");
}

// The limit becomes the period's 16 when the start is accepted and the unit is A; a refusal or a
// limit in W leaves the field alone.
TEST_F(RemoteRequests, OnlyAnAcceptedTxProfileInAmperesSetsTheCurrentLimit)
{
    struct Case {
        const char *name;
        int connectorId;
        const char *unit;
        int limit;  // charging_profile_current_limit afterwards
    } cases[] = {
        {"accepted, in A", 1, "A", 16},
        {"accepted, in W: no current", 1, "W", -1},
        {"refused, in A", 2, "A", -1},
    };
    for (const Case &c : cases) {
        fresh();
        // Set to -1 by hand so that an untouched limit can be told from the 16 that txProfile()
        // asks for.
        connectorState.charging_profile_current_limit = -1;
        json request = {{"idTag", "R1"}, {"connectorId", c.connectorId}, {"chargingProfile", txProfile("TxProfile", 1, c.unit)}};
        dispatch("RemoteStartTransaction", request.dump());
        sent();
        EXPECT_EQ(connectorState.charging_profile_current_limit, c.limit) << c.name;
    }
}

// A start that ends in Rejected or CALL_MALFORMED must leave no start in progress, or it could get
// in the way of the next one. Both settings of AuthorizeRemoteTxRequests are run.
TEST_F(RemoteRequests, EveryAnswerEndsTheRemoteStartInProgress)
{
    for (bool authorizeRemote : {false, true}) {
        fresh();
        setConfigFlag(ConfigKey::AuthorizeRemoteTxRequests, authorizeRemote);
        json other = {{"idTag", "R1"}, {"chargingProfile", txProfile("TxDefaultProfile")}};
        // Each round sends a refused start and an unreadable one. The six requests give three
        // answers, since the one with idTag 7 queues nothing.
        for (int n = 0; n < 3; n++) {
            dispatch("RemoteStartTransaction", other.dump());
            dispatch("RemoteStartTransaction", R"({"idTag":7})");
        }
        EXPECT_EQ(sent(), "answer:Rejected answer:Rejected answer:Rejected") << authorizeRemote;
        EXPECT_EQ(transactionState.remote_start_message_received, 0) << authorizeRemote;
        EXPECT_EQ(transactionState.remoteStartDeciding, 0) << authorizeRemote;
        // No fresh() here: the same station must still take a valid start after the six failed
        // ones.
        dispatch("RemoteStartTransaction", R"({"idTag":"R2","connectorId":1})");
        EXPECT_EQ(sent(), authorizeRemote ? "answer:Accepted cs:Authorize" : "bus:Accepted(R2) smart:1 answer:Accepted")
            << authorizeRemote;
    }
}

// Accepted as the answer to the remote start does not yet allow charging; idTagInfo.status in the
// later Authorize answer decides. The four refusing statuses must leave both marks at 0, and the
// Accepted case sets both to 1, which shows that the test's answer does arrive.
TEST_F(RemoteRequests, ARemoteStartRefusedByTheCentralSystemNeverStarts)
{
    for (const char *status : {"Blocked", "Invalid", "Expired", "ConcurrentTx", "Accepted"}) {
        fresh();
        setConfigFlag(ConfigKey::AuthorizeRemoteTxRequests, true);
        dispatch("RemoteStartTransaction", R"({"idTag":"R1","connectorId":1})");
        // An ASSERT, because the next steps take the id out of lastFrame, which has to be the
        // Authorize CALL.
        ASSERT_EQ(sent(), "answer:Accepted cs:Authorize");
        std::string answer = std::string(R"({"idTagInfo":{"status":")") + status + "\"}}";
        // The answer carries the id of the CALL so that it can be matched to it, and goes through
        // the frame parser as a whole [3,id,payload] frame.
        parseOcppJFrame(("[3,\"" + lastFrame[1].get<std::string>() + "\"," + answer + "]").c_str());
        bool accepted = std::string(status) == "Accepted";
        EXPECT_EQ(transactionState.remoteStartRequested, accepted ? 1 : 0) << status;
        EXPECT_EQ(transactionState.chargingAuthorised, accepted ? 1 : 0) << status;
    }
}

// A stop is accepted for the id of the running transaction, 41. A different integer is handled and
// rejected, and a value that is no int is malformed.
TEST_F(RemoteRequests, RemoteStopOnlyForTheRunningTransaction)
{
    // 41.5 and "41" are malformed rather than cut or converted to 41, which would stop the running
    // transaction.
    struct Case {
        const char *name;
        std::string request;
        int result;
        const char *sent;
    } cases[] = {
        {"the running one", R"({"transactionId":41})", CALL_HANDLED, "bus:Accepted() smart:2 answer:Accepted"},
        {"another id", R"({"transactionId":42})", CALL_HANDLED, "answer:Rejected"},
        {"-1", R"({"transactionId":-1})", CALL_HANDLED, "answer:Rejected"},
        {"missing", R"({})", CALL_MALFORMED, ""},
        {"a text", R"({"transactionId":"41"})", CALL_MALFORMED, ""},
        {"a fraction", R"({"transactionId":41.5})", CALL_MALFORMED, ""},
        {"past int", R"({"transactionId":4100000000000000})", CALL_MALFORMED, ""},
        {"not an object", R"("41")", CALL_MALFORMED, ""},
    };
    for (const Case &c : cases) {
        fresh();
        // The running transaction is set up directly in the record, without a StartTransaction
        // exchange.
        transactionState.starttransaction_transactionId = 41;
        transactionState.authorize_flag = 1;
        EXPECT_EQ(dispatch("RemoteStopTransaction", c.request), c.result) << c.name;
        EXPECT_EQ(sent(), c.sent) << c.name;
        EXPECT_EQ(transactionState.stopReason[STOP_REMOTE], std::string(c.sent).find("Accepted") != std::string::npos ? 1 : 0)
            << c.name;
    }
}

// The two messages share the rows but not the answers: LogStatusNotification is Rejected by
// TriggerMessage and NotImplemented by ExtendedTriggerMessage, SignChargePointCertificate is
// Rejected by the first and Accepted by the second. Names are compared with case, so
// statusNotification is Rejected. Some accepted triggers queue a CALL at once, others just change
// a record, which the checks in the loop cover.
TEST_F(RemoteRequests, TriggerRowsOfBothMessages)
{
    struct Case {
        const char *requestedMessage;
        const char *connectorId;  // nullptr: none sent
        const char *trigger;      // what TriggerMessage sends
        const char *extended;     // what ExtendedTriggerMessage sends
        bool inProgress;          // triggerInProgress afterwards, when accepted
    } cases[] = {
        {"BootNotification", nullptr, "answer:Accepted cs:BootNotification", "answer:Accepted cs:BootNotification",
         true},
        {"DiagnosticsStatusNotification", nullptr, "answer:Accepted cs:DiagnosticsStatusNotification",
         "answer:Rejected", false},
        {"LogStatusNotification", nullptr, "answer:Rejected", "answer:NotImplemented", false},
        {"FirmwareStatusNotification", nullptr, "answer:Accepted cs:FirmwareStatusNotification",
         "answer:NotImplemented", false},
        {"Heartbeat", nullptr, "answer:Accepted", "answer:Accepted", false},
        {"MeterValues", nullptr, "answer:Accepted cs:MeterValues", "answer:Accepted cs:MeterValues", false},
        {"MeterValues", "1", "answer:Accepted cs:MeterValues", "answer:Accepted cs:MeterValues", false},
        {"MeterValues", "2", "answer:Rejected", "answer:Rejected", false},
        {"SignChargePointCertificate", nullptr, "answer:Rejected", "answer:Accepted", false},
        {"StatusNotification", "1", "answer:Accepted", "answer:Accepted", true},
        {"StatusNotification", "0", "answer:Accepted", "answer:Accepted", true},
        {"StatusNotification", "3", "answer:Rejected", "answer:Rejected", false},
        {"statusNotification", "1", "answer:Rejected", "answer:Rejected", false},
        {"Authorize", nullptr, "answer:Rejected", "answer:Rejected", false},
    };
    for (const Case &c : cases) {
        for (bool extended : {false, true}) {
            std::string name = std::string(extended ? "Extended " : "") + c.requestedMessage + " " +
                               (c.connectorId ? c.connectorId : "-");
            fresh();
            // A station booted before that sends no BootNotification after a lost link on its own.
            bootHeartbeatState.bootedOnce = 1;
            // Equal to the pilotState that fresh() sets, so a change to -1 can be seen.
            connectorState.previousPilotState = 2;
            // The connectorId is put in without quotes and reads as a number; with nullptr the key
            // is left out, as in {"requestedMessage":"Heartbeat"}.
            std::string request = std::string(R"({"requestedMessage":")") + c.requestedMessage + "\"" +
                                  (c.connectorId ? std::string(",\"connectorId\":") + c.connectorId : "") + "}";
            EXPECT_EQ(dispatch(extended ? "ExtendedTriggerMessage" : "TriggerMessage", request), CALL_HANDLED) << name;
            const char *expected = extended ? c.extended : c.trigger;
            EXPECT_EQ(sent(), expected) << name;
            bool accepted = std::string(expected).find("Accepted") != std::string::npos;
            EXPECT_EQ(pendingCommandState.triggerInProgress, accepted && c.inProgress ? 1 : 0) << name;
            std::string message = c.requestedMessage;
            bool heartbeat = accepted && message == "Heartbeat";
            // An accepted Heartbeat trigger queues no CALL during the dispatch; the timer is set
            // to the HeartbeatInterval of 300 instead.
            EXPECT_EQ(bootHeartbeatState.heartbeatTimer, heartbeat ? 300 : 0) << name;
            EXPECT_EQ(pendingCommandState.csrWanted, accepted && message == "SignChargePointCertificate" ? 1 : 0) << name;
            // The order of the conditions matters: a std::string must not be built from nullptr,
            // and the name test before it keeps out the rows without a connector, since each
            // StatusNotification row has one.
            bool ownStatus = accepted && message == "StatusNotification" && std::string(c.connectorId) == "1";
            // -1 makes the status of connector 1 due for a new report. A trigger for connector 0
            // leaves the 2 alone, and so does a refusal.
            EXPECT_EQ(connectorState.previousPilotState, ownStatus ? -1 : 2) << name;
            bool statusAgain = accepted && message == "StatusNotification";
            // Cleared for connector 0 as well as for connector 1.
            EXPECT_EQ(connectorState.availabilityReported, statusAgain ? 0 : 1) << name;
        }
    }
}

// Looks at the payload of the triggered CALLs, element 3 of lastFrame, so sent() has to run after
// each dispatch to fetch it.
TEST_F(RemoteRequests, TriggeredMessagesCarryTheStationsState)
{
    transactionState.starttransaction_transactionId = 17;
    meterReadings.totalEnergy = 1234;
    copyText(stationBusIdentity.firmwareUpdateStatus, "Downloading");
    dispatch("TriggerMessage", R"({"requestedMessage":"MeterValues"})");
    sent();
    EXPECT_EQ(lastFrame[3]["transactionId"], 17);
    EXPECT_EQ(lastFrame[3]["connectorId"], 1);
    dispatch("TriggerMessage", R"({"requestedMessage":"FirmwareStatusNotification"})");
    sent();
    EXPECT_EQ(lastFrame[3]["status"], "Downloading");
    copyText(stationBusIdentity.firmwareUpdateStatus, "");
    dispatch("TriggerMessage", R"({"requestedMessage":"FirmwareStatusNotification"})");
    sent();
    EXPECT_EQ(lastFrame[3]["status"], "Idle") << "nothing set yet";
    for (const char *status : {"Uploading", ""}) {
        copyText(smartChargeState.diagnosticsStatus, status);
        dispatch("TriggerMessage", R"({"requestedMessage":"DiagnosticsStatusNotification"})");
        sent();
        // status[0] is the terminating null for "", so the empty text is expected as Idle and
        // Uploading as itself.
        EXPECT_EQ(lastFrame[3]["status"], status[0] ? status : "Idle");
    }
}

TEST_F(RemoteRequests, UnreadableTriggersAreCallErrors)
{
    for (const char *action : {"TriggerMessage", "ExtendedTriggerMessage"}) {
        // The connectorId is checked even for Heartbeat, which does not need one: [1] makes the
        // request malformed. 1e99 is a number but fits no int.
        for (const char *request : {R"({})", R"({"requestedMessage":5})", R"({"requestedMessage":null})",
                                    R"({"requestedMessage":"MeterValues","connectorId":"1"})",
                                    R"({"requestedMessage":"MeterValues","connectorId":1e99})",
                                    R"({"requestedMessage":"Heartbeat","connectorId":[1]})", R"([])", R"(nonsense)"}) {
            fresh();
            EXPECT_EQ(dispatch(action, request), CALL_MALFORMED) << action << " " << request;
            EXPECT_EQ(sent(), "") << action << " " << request;
        }
        fresh();
        // The rule differs from that for an idTag: 21 characters of idTag are malformed, while
        // 4000 of requestedMessage are handled and Rejected.
        std::string longName(4000, 'B');
        EXPECT_EQ(dispatch(action, R"({"requestedMessage":")" + longName + "\"}"), CALL_HANDLED);
        EXPECT_EQ(sent(), "answer:Rejected") << "an over-long name is no name of the table";
    }
}
