// Remote start and stop decisions and the stop step, over the card rules' fixture.
#include "testStation.h"

#include "authorization/authorization.h"
#include "authorize.h"
#include "config/configStore.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"
#include "records/records.h"
#include "supervision/supervisor.h"
#include "testSupport.h"
#include "transaction/remoteDecisions.h"
#include "transaction/stopDecisions.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// "answer:<status>" for each CALLRESULT, "cs:<action>" for each CALL, "bus:<status>(<idTag>)" for each
// AuthorizationResponse, "smart:<kind>" for each smart-charging command, in that order.
std::string sent()
{
    // The text is grouped by kind and not by time: bus answers first, then smart-charging
    // commands, then frames to the central system. An accepted start therefore reads "bus:...
    // smart:1 answer:Accepted", although the answer is sent before the other two.
    std::vector<std::string> parts = takeAuthorizationResponses();
    for (const std::string &frame : takeSmartFrames())
        parts.push_back("smart:" + std::to_string(json::parse(frame)["data"]["commandId"].get<int>()));
    for (const OutgoingFrame &frame : drainSenderRing()) {
        json message = json::parse(frame.text);
        // An OCPP CALLRESULT is [3, id, payload] and a CALL is [2, id, action, payload], so
        // element 2 is an object in the first and the action's name in the second. For
        // StopTransaction the reason is added, since the stop tests check which one was chosen.
        if (message[0] == 3)
            parts.push_back("answer:" + message[2].value("status", ""));
        else
            parts.push_back("cs:" + message[2].get<std::string>() +
                            (message[2] == "StopTransaction" ? "(" + message[3]["reason"].get<std::string>() + ")" : ""));
    }
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

// Starts from a connected station with one connector, no transaction rules switched on and a pilot
// state in which a remote start is accepted. The tests change single values from there, so a
// refusal can be put down to the value that was changed.
class TransactionDecisions : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        fresh();
    }
    // Apart from SetUp, the table tests call this before each case, because a decision leaves
    // flags such as authorize_flag or remoteStartDeciding that would change the next one.
    void fresh()
    {
        freshConnectedStation();
        for (ConfigKey key : {ConfigKey::LocalPreAuthorize, ConfigKey::LocalAuthorizeOffline,
                              ConfigKey::AllowOfflineTxForUnknownId, ConfigKey::FreeModeActive,
                              ConfigKey::AuthorizeRemoteTxRequests})
            setConfigValue(key, "false");
        setConfigValue(ConfigKey::NumberOfConnectors, "1");
        // The tag has 31 characters, longer than the 20 that an OCPP 1.6 idTag may have, so the
        // stop test can see it being cut.
        setConfigValue(ConfigKey::FreeModeRFID, "FREEMODE-0123456789-ABCDEFGHIJK");
        connectorState.pilotState = 2;
    }
};

}  // namespace

// Runs one remote start per case and checks both what was sent and the two flags an accepted start
// sets. The refused cases differ from the accepted one in a single condition. The lower-case
// "remote1" is expected back as "REMOTE1", as the idTag is stored in upper case.
TEST_F(TransactionDecisions, RemoteStart)
{
    struct Case {
        const char *name;
        std::function<void()> before;
        const char *idTag;
        int connectorId;
        const char *sent;
        int requested;
    } cases[] = {
        {"accepted: started at once", [] {}, "remote1", 1, "bus:Accepted(REMOTE1) smart:1 answer:Accepted", 1},
        {"empty idTag", [] {}, "", 1, "answer:Rejected", 0},
        {"connector 0", [] {}, "R1", 0, "answer:Rejected", 0},
        {"connector above NumberOfConnectors", [] {}, "R1", 2, "answer:Rejected", 0},
        {"charging", [] { connectorState.pilotState = 5; }, "R1", 1, "answer:Rejected", 0},
        {"session under way", [] { transactionState.authorize_flag = 1; }, "R1", 1, "answer:Rejected", 0},
        {"inoperative", [] { connectorState.chargerAvailability = 0; }, "R1", 1, "answer:Rejected", 0},
        {"reserved for this idTag: no start command", [] {
             reservationState.reserved = 1;
             copyText(reservationState.reservationIdTag, "RES1");
         },
         "RES1", 1, "bus:Accepted(RES1) answer:Accepted", 1},
        {"reserved for another", [] {
             reservationState.reserved = 1;
             copyText(reservationState.reservationIdTag, "RES1");
         },
         "OTHER1", 1, "answer:Rejected", 0},
        {"authorised first", [] { setConfigValue(ConfigKey::AuthorizeRemoteTxRequests, "true"); }, "remote2", 1,
         "answer:Accepted cs:Authorize", 1},
    };
    for (const Case &c : cases) {
        fresh();
        // This has to follow fresh(), which would otherwise overwrite the condition the case sets
        // up.
        c.before();
        decideRemoteStart("rs-1", c.idTag, c.connectorId);
        EXPECT_EQ(sent(), c.sent) << c.name;
        EXPECT_EQ(transactionState.remoteStartRequested, c.requested) << c.name;
        // The two flags are set at different places, remoteStarted with the decision and
        // remoteStartRequested after the answers, yet they have to agree in each case.
        EXPECT_EQ(transactionState.remoteStarted, c.requested) << c.name;
    }
}

// With AuthorizeRemoteTxRequests a start stays undecided until its Authorize is answered, and
// further starts are refused meanwhile. Both ways of ending that wait have to open the station for
// the next start again.
TEST_F(TransactionDecisions, AnUnansweredAuthorizeDoesNotLockOutLaterRemoteStarts)
{
    setConfigValue(ConfigKey::AuthorizeRemoteTxRequests, "true");
    struct Case {
        const char *name;
        std::function<void()> decided;  // what ends the first remote start's decision
    } cases[] = {
        {"its Authorize answered", [] { parseAuthorizeResponse("{\"idTagInfo\":{\"status\":\"Invalid\"}}"); }},
        {"the session closed", [] { closeSupervisedSession(); }},
    };
    for (const Case &c : cases) {
        fresh();
        setConfigValue(ConfigKey::AuthorizeRemoteTxRequests, "true");
        decideRemoteStart("rs-1", "R1", 1);
        EXPECT_EQ(sent(), "answer:Accepted cs:Authorize") << c.name;
        // rs-1 has set remoteStartDeciding and its Authorize is still open, so rs-2 is refused
        // even though no session is authorised yet.
        decideRemoteStart("rs-2", "R2", 1);
        EXPECT_EQ(sent(), "answer:Rejected") << c.name << ": still deciding the first";
        c.decided();
        // Throws away whatever ending the first decision sent, so the last check sees the frames
        // of rs-3 alone.
        sent();
        webSocketLinkState.connectionStatus = 1;
        decideRemoteStart("rs-3", "R3", 1);
        EXPECT_EQ(sent(), "answer:Accepted cs:Authorize") << c.name;
    }
}

// A stop is accepted when the id matches and the session is authorised. The last case asks for -1
// while the stored id is -1 too: the numbers are equal, but there is no transaction to stop.
TEST_F(TransactionDecisions, RemoteStop)
{
    struct Case {
        const char *name;
        int running, authorised, requested;
        const char *sent;
    } cases[] = {
        {"the running transaction", 7, 1, 7, "bus:Accepted(REMOTE1) smart:2 answer:Accepted"},
        {"another id", 7, 1, 8, "answer:Rejected"},
        {"not authorised", 7, 0, 7, "answer:Rejected"},
        {"none running", -1, 1, -1, "answer:Rejected"},
    };
    for (const Case &c : cases) {
        fresh();
        transactionState.starttransaction_transactionId = c.running;
        transactionState.authorize_flag = c.authorised;
        copyText(transactionState.IdTagRemoteStart, "REMOTE1");
        decideRemoteStop("stop-1", c.requested);
        // The expected flags are derived from the expected text: a case that answers "Accepted"
        // must also leave the Remote reason and stopInProgress set, a refused one must leave both
        // at 0.
        bool accepted = std::string(c.sent).find("Accepted") != std::string::npos;
        EXPECT_EQ(sent(), c.sent) << c.name;
        EXPECT_EQ(transactionState.stopReason[STOP_REMOTE], accepted ? 1 : 0) << c.name;
        EXPECT_EQ(transactionState.stopInProgress, accepted ? 1 : 0) << c.name;
    }
}

// With all flags set at once, repeated calls give the reasons by priority, and each call uses up
// one flag.
TEST_F(TransactionDecisions, StopReasonsInTheirOrder)
{
    for (int flag = 0; flag < STOP_REASON_COUNT; flag++)
        transactionState.stopReason[flag] = 1;
    std::vector<std::string> reasons;
    // One call more than there are flags: eleven flags give the eleven names, and the twelfth call
    // finds none set and falls back to "Local", hence the two at the end.
    for (int n = 0; n <= STOP_REASON_COUNT; n++)
        reasons.push_back(selectStopReason());
    EXPECT_EQ(reasons, (std::vector<std::string>{"DeAuthorized", "EVDisconnected", "EmergencyStop", "HardReset",
                                                 "Other", "PowerLoss", "Reboot", "SoftReset", "Remote",
                                                 "UnlockCommand", "Local", "Local"}));
}

// Covers when a stop is taken, which reason and idTag it carries, and what is reset afterwards.
// The stop is due when the vehicle is unplugged (pilot 0) or the session is no longer authorised;
// pilot 5 with authorisation sends nothing and leaves the transaction running.
TEST_F(TransactionDecisions, StopStep)
{
    struct Case {
        const char *name;
        int pilot, authorised, remoteStarted;
        uint32_t fault;
        bool freeMode;
        const char *sent;
        const char *idTag;  // nullptr: no idTag member
    } cases[] = {
        {"unplugged", 0, 1, 0, 0, false, "smart:2 cs:StopTransaction(EVDisconnected) cs:StatusNotification", "CARD1"},
        {"session ended", 2, 0, 0, 0, false, "smart:2 cs:StopTransaction(Local) cs:StatusNotification", "CARD1"},
        {"remote start", 2, 0, 1, 0, false, "smart:2 cs:StopTransaction(Local) cs:StatusNotification", "REMOTE1"},
        {"free mode: the idTag cut to 20", 2, 0, 0, 0, true, "smart:2 cs:StopTransaction(Local) cs:StatusNotification",
         "FREEMODE-0123456789-"},
        {"permanent fault: no Finishing", 2, 0, 0, 1u << 20, false, "smart:2 cs:StopTransaction(Other)", "CARD1"},
        {"still charging", 5, 1, 0, 0, false, "", nullptr},
    };
    for (const Case &c : cases) {
        fresh();
        setConfigValue(ConfigKey::FreeModeActive, c.freeMode ? "true" : "false");
        transactionState.transactionStarted = 1;
        transactionState.starttransaction_transactionId = 21;
        transactionState.remoteStarted = c.remoteStarted;
        transactionState.authorize_flag = c.authorised;
        transactionState.total_offline_energy = 500;
        copyText(transactionState.cardIdTag, "CARD1");
        copyText(transactionState.IdTagRemoteStart, "REMOTE1");
        connectorState.pilotState = c.pilot;
        connectorState.faultState = c.fault;
        connectorState.faultReported = 1;
        meterReadings.totalEnergy = 10000;
        stopTransactionStep();
        std::vector<OutgoingFrame> frames = drainSenderRing();
        // Draining emptied the ring, so the frames are put back for sent(), while the copy in
        // frames is kept for the checks on single members below.
        for (const OutgoingFrame &frame : frames)
            enqueueOutgoingMessage(frame.text.c_str(), frame.connectorId);
        EXPECT_EQ(sent(), c.sent) << c.name;
        if (c.idTag) {
            ASSERT_FALSE(frames.empty()) << c.name;
            // The StopTransaction is the first frame sent, ahead of the StatusNotification, and
            // element 3 of a CALL is its payload.
            json stop = json::parse(frames[0].text)[3];
            EXPECT_EQ(stop["transactionId"], 21) << c.name;
            // 10000 from the meter and 500 collected offline give 10500.
            EXPECT_EQ(stop["meterStop"], 10500) << c.name << ": the offline energy counts";
            EXPECT_EQ(stop["idTag"], c.idTag) << c.name;
        }
        EXPECT_EQ(transactionState.transactionStarted, c.idTag ? 0 : 1) << c.name;
        if (c.idTag) {
            EXPECT_EQ(transactionState.total_offline_energy, 0) << c.name;
            // The flag was set to 1 above and is cleared with the Finishing status. A permanent
            // fault skips that status, so the flag stays 1.
            EXPECT_EQ(connectorState.faultReported, c.fault ? 1 : 0) << c.name;
        }
    }
}
