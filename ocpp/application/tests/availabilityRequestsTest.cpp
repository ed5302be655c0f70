// Reset, ChangeAvailability and UnlockConnector as the dispatcher hands them
// on: the answer, the StatusNotifications, the bus and smart-charging
// messages, the availability file and what the supervisor finishes later.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "config/configStore.h"
#include "dispatchStation.h"
#include "link/webSocketLinkState.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "supervision/supervisor.h"
#include "testSupport.h"

using nlohmann::json;

namespace {

// Fixture for requests sent by the central system. A test puts the global records into a state,
// calls dispatch, and reads the effects back through sent, the record fields and the availability
// file. Only the tests that call supervisorStep see work that the dispatcher leaves for later.
class AvailabilityRequests : public DispatchStation {
protected:
    void SetUp() override
    {
        // The base fixture goes first. The capture and the two record fields below build on what
        // it sets up, so a setup step added to this class belongs after this call.
        DispatchStation::SetUp();
        captureSmartFrames();
        webSocketLinkState.connectionStatus = 1;
        bootHeartbeatState.bootAccepted = 1;
    }
    // Dispatches one CALL as the frame parser hands it on.
    int dispatch(const std::string &action, const std::string &request, const char *uniqueId = "req-7")
    {
        // The two arguments quote the action differently. For Reset the first is "Reset" with both
        // quotes, while the payload starts inside the string, as in Reset",{"type":"Hard"}, with a
        // closing quote but no opening one.
        std::string payload = action + "\"," + request;
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), payload.c_str(), uniqueId);
    }
    // Sets the flag directly, without a card read or a bus message, so a test can switch between
    // an authorised and an idle station at any point.
    void authorise(bool authorised)
    {
        transactionState.authorize_flag = authorised ? 1 : 0;
    }
    // The spelling of the file name is part of the path and has to match the one that
    // AvailabilityFollowsConnectorTypeAndSession writes before each case.
    std::string availabilityFile() { return readFile(root + "/holmak/changeAvailabiltyFile.json"); }
    // The sorted-out frames since the last call.
    struct Sent {
        std::vector<json> answers;        // CALLRESULTs
        std::vector<json> statuses;       // StatusNotification payloads
        std::vector<json> bus;            // routing frames
        int smartStops = 0;               // stop commands to the smart-charging service
    };
    Sent sent()
    {
        // The take functions empty their queues, so a test that wants only later frames calls sent
        // once and drops the result.
        Sent s;
        for (const std::string &frame : takeQueuedFrames()) {
            json message = json::parse(frame);
            // The message type is tested first because index 2 holds the payload in a CALLRESULT
            // but the action name in a CALL. Calls other than StatusNotification are dropped here,
            // so no test notices them through Sent.
            if (message[0] == 3)
                s.answers.push_back(message);
            else if (message[2] == "StatusNotification")
                s.statuses.push_back(message[3]);
        }
        // Routing frames are kept whatever their type, and the tests narrow them with ofType. A
        // size check on bus itself would also count unrelated messages.
        for (const std::string &frame : takeRoutingFrames())
            s.bus.push_back(json::parse(frame));
        // A frame without commandId yields -1 and is not counted. The data member must be an
        // object, since value throws on anything else and the test would then fail with an
        // exception.
        for (const std::string &frame : takeSmartFrames())
            if (json::parse(frame)["data"].value("commandId", -1) == 2)
                s.smartStops++;
        return s;
    }
    static std::vector<json> ofType(const std::vector<json> &bus, const char *type)
    {
        // Keeps the order of the frames. A message without a type compares as the empty string and
        // so never matches a named type.
        std::vector<json> found;
        for (const json &message : bus)
            if (message.value("type", "") == type)
                found.push_back(message);
        return found;
    }
};

}  // namespace

TEST_F(AvailabilityRequests, ResetIsAcceptedHardOrSoft)
{
    struct Case {
        const char *request;
        bool authorised;
        int result;
        const char *status;  // "" : no answer
        StopReason reason;   // set only while authorised
        bool hard;
    } cases[] = {
        {R"({"type":"Hard"})", false, CALL_HANDLED, "Accepted", STOP_HARD_RESET, true},
        {R"({"type":"Soft"})", false, CALL_HANDLED, "Accepted", STOP_SOFT_RESET, false},
        {R"({"type":"Hard"})", true, CALL_HANDLED, "Accepted", STOP_HARD_RESET, true},
        {R"({"type":"Soft"})", true, CALL_HANDLED, "Accepted", STOP_SOFT_RESET, false},
        {R"({"type":"\u0053oft"})", false, CALL_HANDLED, "Accepted", STOP_SOFT_RESET, false},
        {R"({"type":"soft"})", true, CALL_HANDLED, "Rejected", STOP_SOFT_RESET, false},
        {R"({"type":"HardHardHardHard"})", false, CALL_HANDLED, "Rejected", STOP_HARD_RESET, true},
        {R"({"type":""})", false, CALL_HANDLED, "Rejected", STOP_HARD_RESET, true},
        {R"({})", false, CALL_MALFORMED, "", STOP_HARD_RESET, true},
        {R"({"type":29})", false, CALL_MALFORMED, "", STOP_HARD_RESET, true},
        {R"({"type":null})", false, CALL_MALFORMED, "", STOP_HARD_RESET, true},
        {R"({"type":"So\u0000ft"})", false, CALL_MALFORMED, "", STOP_SOFT_RESET, false},
        {R"("Hard")", false, CALL_MALFORMED, "", STOP_HARD_RESET, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        // Without the reset, the pending flag of an accepted row would still be set when the next
        // row expects 0.
        resetRecords(1);
        authorise(c.authorised);
        EXPECT_EQ(dispatch("Reset", c.request), c.result);
        Sent s = sent();
        bool accepted = std::string(c.status) == "Accepted";
        if (*c.status) {
            ASSERT_EQ(s.answers.size(), 1u);
            // Both sides are compared as parsed JSON, so spacing does not matter, but an extra
            // member or a changed request id fails.
            EXPECT_EQ(s.answers[0], json::parse(std::string("[3,\"req-7\",{\"status\":\"") + c.status + "\"}]"));
        } else {
            EXPECT_TRUE(s.answers.empty());
        }
        // The session is stopped only when there is one. An accepted Hard reset without
        // authorisation leaves the stop reason at 0 and sends no stop command, yet
        // hardResetPending still becomes 1.
        EXPECT_EQ(transactionState.stopReason[c.reason], accepted && c.authorised ? 1 : 0);
        EXPECT_EQ(s.smartStops, accepted && c.authorised ? 1 : 0);
        EXPECT_EQ(pendingCommandState.hardResetPending, accepted && c.hard ? 1 : 0);
        EXPECT_EQ(pendingCommandState.softResetPending, accepted && !c.hard ? 1 : 0);
        // Dispatching only arms the reset: the countdown still has its starting value in every
        // row, because no supervisor step has run.
        EXPECT_EQ(pendingCommandState.resetCountdown, RESET_COUNTDOWN_START);
    }
}

TEST_F(AvailabilityRequests, AvailabilityFollowsConnectorTypeAndSession)
{
    struct Case {
        const char *request;
        bool authorised;
        const char *status;
        std::vector<int> unavailable;  // connectors reported Unavailable, in order
        std::vector<int> available;    // connectors reported Available
        const char *file;              // the file's Availability afterwards
        const char *busStatus;         // "" : no ChangeAvailability on the bus
        int availability;              // chargerAvailability afterwards
        int pending;                   // inoperativePending afterwards
    } cases[] = {
        {R"({"connectorId":0,"type":"Inoperative"})", false, "Accepted", {0, 1}, {}, "0", "Inoperative", 0, 0},
        {R"({"connectorId":1,"type":"Inoperative"})", false, "Accepted", {0, 1}, {}, "0", "Inoperative", 0, 0},
        {R"({"type":"Inoperative","connectorId":1})", false, "Accepted", {0, 1}, {}, "0", "Inoperative", 0, 0},
        {R"({"connectorId":0,"type":"Inoperative"})", true, "Scheduled", {}, {}, "0", "", 1, 1},
        {R"({"connectorId":1,"type":"Inoperative"})", true, "Scheduled", {}, {}, "0", "", 1, 1},
        {R"({"connectorId":0,"type":"Operative"})", false, "Accepted", {}, {0}, "1", "Operative", 1, 0},
        {R"({"connectorId":1,"type":"Operative"})", true, "Accepted", {}, {0}, "1", "Operative", 1, 0},
        {R"({"type":"Inoperative","connectorId":2})", false, "Rejected", {}, {}, "1", "", 1, 0},
        {R"({"connectorId":-1,"type":"Operative"})", false, "Rejected", {}, {}, "1", "", 1, 0},
        {R"({"connectorId":1,"type":"inoperative"})", false, "Rejected", {}, {}, "1", "", 1, 0},
        {R"({"connectorId":1,"type":"Operative\u0021"})", false, "Rejected", {}, {}, "1", "", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        resetRecords(1);
        // Seeding the file with 1 shows that a rejected request leaves it alone and that both an
        // immediate and a scheduled Inoperative change it to 0.
        writeFile(root + "/holmak/changeAvailabiltyFile.json", "{\"Availability\":\"1\"}");
        authorise(c.authorised);
        EXPECT_EQ(dispatch("ChangeAvailability", c.request), CALL_HANDLED);
        Sent s = sent();
        ASSERT_EQ(s.answers.size(), 1u);
        EXPECT_EQ(s.answers[0], json::parse(std::string("[3,\"req-7\",{\"status\":\"") + c.status + "\"}]"));
        std::vector<int> unavailable, available;
        // Whatever is not Unavailable lands in the second list, so an unexpected extra report
        // makes one of the two list comparisons below fail.
        for (const json &status : s.statuses) {
            EXPECT_EQ(status["errorCode"], "NoError");
            (status["status"] == "Unavailable" ? unavailable : available).push_back(status["connectorId"]);
        }
        EXPECT_EQ(unavailable, c.unavailable);
        EXPECT_EQ(available, c.available);
        // Availability is a JSON string in the file. A handler that wrote the number 0 would fail
        // against the expected "0".
        EXPECT_EQ(json::parse(availabilityFile())["Availability"], c.file);
        std::vector<json> bus = ofType(s.bus, "ChangeAvailability");
        if (*c.busStatus) {
            ASSERT_EQ(bus.size(), 1u);
            EXPECT_EQ(bus[0]["status"], c.busStatus);
            // The bus message carries connector "1" as a string even when the request named
            // connector 0. The UnlockConnector message, in contrast, carries the number 1.
            EXPECT_EQ(bus[0]["connectorId"], "1");
        } else {
            EXPECT_TRUE(bus.empty());
        }
        EXPECT_EQ(connectorState.chargerAvailability, c.availability);
        EXPECT_EQ(pendingCommandState.inoperativePending, c.pending);
    }
}

TEST_F(AvailabilityRequests, OperativeResetsWhatTheNotifierRemembers)
{
    // Of these pilot values, 2, 4 and 6 count as plugged in, 0 and 5 do not.
    for (int pilot : {0, 2, 4, 5, 6}) {
        SCOPED_TRACE(pilot);
        resetRecords(1);
        // The fields start at the opposite of what a plugged station should end with, so each
        // expected change is a real write. With pilot 2, availableReported goes from 0 to 1 and
        // stopInProgress from 1 to 0; with pilot 0 both keep their starting values.
        // previousPilotState becomes -1 in every case, which differs from each pilot value tried
        // and so looks like a change to whoever compares the two.
        connectorState.pilotState = pilot;
        connectorState.previousPilotState = pilot;
        connectorState.faultReported = 1;
        transactionState.availableReported = 0;
        transactionState.stopInProgress = 1;
        ASSERT_EQ(dispatch("ChangeAvailability", R"({"connectorId":1,"type":"Operative"})"), CALL_HANDLED);
        bool plugged = pilot == 2 || pilot == 4 || pilot == 6;
        EXPECT_EQ(transactionState.availableReported, plugged ? 1 : 0);
        EXPECT_EQ(transactionState.stopInProgress, plugged ? 0 : 1);
        EXPECT_EQ(connectorState.faultReported, 0);
        EXPECT_EQ(connectorState.previousPilotState, -1);
        // Drops this round's frames so they don't pile up for the next pilot value.
        sent();
    }
}

TEST_F(AvailabilityRequests, ScheduledInoperativeWaitsAndOperativeCancelsIt)
{
    authorise(true);
    ASSERT_EQ(dispatch("ChangeAvailability", R"({"connectorId":0,"type":"Inoperative"})", "sched-1"), CALL_HANDLED);
    // Discards the Scheduled answer, so the frames read further down come from the supervisor step
    // alone.
    sent();
    // Ending the authorisation is what releases the waiting change; a single supervisor step then
    // applies it and reports both connectors, as an immediate Inoperative does.
    authorise(false);
    supervisorStep();
    std::vector<int> unavailable;
    for (const json &status : sent().statuses)
        if (status["status"] == "Unavailable")
            unavailable.push_back(status["connectorId"]);
    EXPECT_EQ(unavailable, (std::vector<int>{0, 1}));
    EXPECT_EQ(connectorState.chargerAvailability, 0);

    // Operative while the change still waits: the later request holds.
    resetRecords(1);
    // Set again after resetRecords and before the supervisor runs, so this half starts with the
    // same link status that SetUp gave the first.
    webSocketLinkState.connectionStatus = 1;
    authorise(true);
    ASSERT_EQ(dispatch("ChangeAvailability", R"({"connectorId":0,"type":"Inoperative"})", "sched-2"), CALL_HANDLED);
    // Sent while still authorised and before any supervisor step, so the Inoperative request is
    // certain to be waiting when this one arrives.
    ASSERT_EQ(dispatch("ChangeAvailability", R"({"connectorId":0,"type":"Operative"})", "oper-2"), CALL_HANDLED);
    sent();
    authorise(false);
    supervisorStep();
    // The loop also passes when nothing at all was reported; the two checks after it confirm the
    // state that must hold, with the file back at 1 after the scheduled request had set it to 0.
    for (const json &status : sent().statuses)
        EXPECT_NE(status["status"], "Unavailable");
    EXPECT_EQ(connectorState.chargerAvailability, 1);
    EXPECT_EQ(json::parse(availabilityFile())["Availability"], "1");
}

TEST_F(AvailabilityRequests, ChangeAvailabilityThatCannotBeReadIsMalformed)
{
    // These differ from the rejected requests above: connector 2 can be read and is refused with
    // an answer, while here a member is missing, has the wrong type, or does not fit. 1.5 is not a
    // whole number, and 99999999999 exceeds the 32-bit maximum of 2147483647.
    for (const char *request : {R"({"connectorId":1})", R"({"type":"Inoperative"})", R"({"connectorId":"1","type":"Inoperative"})",
                                R"({"connectorId":1.5,"type":"Inoperative"})", R"({"connectorId":99999999999,"type":"Operative"})",
                                R"({"connectorId":1,"type":["Inoperative"]})", R"([1,"Inoperative"])"}) {
        SCOPED_TRACE(request);
        resetRecords(1);
        EXPECT_EQ(dispatch("ChangeAvailability", request), CALL_MALFORMED);
        Sent s = sent();
        EXPECT_TRUE(s.answers.empty());
        EXPECT_TRUE(s.statuses.empty());
        EXPECT_TRUE(ofType(s.bus, "ChangeAvailability").empty());
    }
}

TEST_F(AvailabilityRequests, UnlockIsRefusedOrStartedByTheConnectorsState)
{
    // The rows also fix the order of the checks. Connector 5 with pilot 0 gives UnlockFailed, not
    // NotSupported, so the pilot state is judged before the connector id. Proximity 2 or a
    // lockable value of 1 gives NotSupported even for connector 1 with pilot 2.
    struct Case {
        const char *request;
        int proximity, lockable, pilot;
        int result;
        const char *status;  // the answer at once; "" : the supervisor answers, or none
    } cases[] = {
        {R"({"connectorId":1})", 2, 0, 2, CALL_HANDLED, "NotSupported"},
        {R"({"connectorId":1})", 0, 1, 2, CALL_HANDLED, "NotSupported"},
        {R"({"connectorId":1})", 0, 0, 0, CALL_HANDLED, "UnlockFailed"},
        {R"({"connectorId":5})", 0, 0, 0, CALL_HANDLED, "UnlockFailed"},
        {R"({"connectorId":0})", 0, 0, 2, CALL_HANDLED, "NotSupported"},
        {R"({"connectorId":2})", 0, 0, 2, CALL_HANDLED, "NotSupported"},
        {R"({"connectorId":-1})", 0, 0, 2, CALL_HANDLED, "NotSupported"},
        {R"({"connectorId":1})", 0, 0, 2, CALL_HANDLED, ""},
        {R"({"connectorId":1})", 1, 0, 5, CALL_HANDLED, ""},
        {R"({})", 0, 0, 2, CALL_MALFORMED, ""},
        {R"({"connectorId":"1"})", 0, 0, 2, CALL_MALFORMED, ""},
        {R"({"connectorId":true})", 0, 0, 2, CALL_MALFORMED, ""},
        {R"({"connectorId":123456789012345678901234567890})", 0, 0, 2, CALL_MALFORMED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.request) + " pilot " + std::to_string(c.pilot));
        resetRecords(1);
        connectorState.proximityValue = c.proximity;
        connectorState.lockableCableValue = c.lockable;
        connectorState.pilotState = c.pilot;
        // A stop reason is set beforehand to show that a started unlock replaces it with
        // STOP_UNLOCK_COMMAND, while a refused or malformed one leaves it in place.
        transactionState.stopReason[STOP_LOCAL] = 1;
        EXPECT_EQ(dispatch("UnlockConnector", c.request), c.result);
        Sent s = sent();
        // An empty status alone is not enough, because malformed requests have one too.
        bool started = c.result == CALL_HANDLED && !*c.status;
        if (*c.status) {
            ASSERT_EQ(s.answers.size(), 1u);
            EXPECT_EQ(s.answers[0], json::parse(std::string("[3,\"req-7\",{\"status\":\"") + c.status + "\"}]"));
        } else {
            EXPECT_TRUE(s.answers.empty());
        }
        std::vector<json> unlock = ofType(s.bus, "UnlockConnector");
        ASSERT_EQ(unlock.size(), started ? 1u : 0u);
        if (started) {
            EXPECT_EQ(unlock[0]["connectorId"], 1);
        }
        EXPECT_EQ(s.smartStops, started ? 1 : 0);
        EXPECT_EQ(pendingCommandState.unlockPending, started ? 1 : 0);
        EXPECT_EQ(transactionState.stopReason[STOP_UNLOCK_COMMAND], started ? 1 : 0);
        EXPECT_EQ(transactionState.stopReason[STOP_LOCAL], started ? 0 : 1);
    }
}

TEST_F(AvailabilityRequests, EveryUnlockWithinTheWaitGetsItsOwnAnswer)
{
    // The second round sets bit 3 of the fault state, the value 8, and expects UnlockFailed for
    // both requests instead of Unlocked.
    for (uint32_t fault : {0u, 1u << 3}) {
        SCOPED_TRACE(fault);
        resetRecords(1);
        webSocketLinkState.connectionStatus = 1;
        connectorState.pilotState = 2;
        ASSERT_EQ(dispatch("UnlockConnector", R"({"connectorId":1})", "unlock-a"), CALL_HANDLED);
        // Two steps of the first wait pass before the second request. A wait that was not
        // restarted would end two steps earlier, at 6 instead of 8.
        supervisorStep();
        supervisorStep();
        ASSERT_EQ(dispatch("UnlockConnector", R"({"connectorId":1})", "unlock-b"), CALL_HANDLED);
        // Set after both requests were taken, so the result must come from the fault state during
        // the wait, not from the moment of dispatch.
        connectorState.faultState = fault;
        std::vector<std::string> ids;
        int answeredAt = 0;
        // Running on to 12 steps leaves room for a late or repeated answer, which would then show
        // up in ids or answeredAt.
        for (int second = 1; second <= 12; second++) {
            supervisorStep();
            for (const json &answer : sent().answers) {
                ids.push_back(answer[1]);
                EXPECT_EQ(answer[2]["status"], fault ? "UnlockFailed" : "Unlocked");
                answeredAt = second;
            }
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"unlock-a", "unlock-b"}));
        EXPECT_EQ(answeredAt, 8) << "the wait starts again with the second request";
        EXPECT_EQ(pendingCommandState.unlockPending, 0);
        // The ids have to be gone after answering, or a later unlock would answer these two
        // requests again.
        EXPECT_TRUE(pendingCommandState.unlockRequestIds.empty());
    }
}
