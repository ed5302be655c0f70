// Card rules, the authorisation decision, the Authorize answer and the
// supervised wait for the cable, each as a table of station states.
#include "testStation.h"

#include "authorization/authorization.h"
#include "stores/authorizationCacheStore.h"
#include "config/configStore.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "supervision/supervisor.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// What one rule sent, in a short form: "bus:Accepted(CARD1) smart:1 cs:Authorize(CARD1)".
std::string outcome()
{
    // Frames are grouped by destination, bus first, then smart, then central system, so the text
    // does not show the order in which different destinations were served.
    std::string text;
    auto add = [&text](const std::string &part) { text += (text.empty() ? "" : " ") + part; };
    for (const std::string &frame : takeRoutingFrames()) {
        json message = json::parse(frame);
        if (message["type"] == "AuthorizationResponse") {
            // The card is added only when the answer carries one: Accepted with CARD1 gives
            // "bus:Accepted(CARD1)", without it "bus:Accepted".
            const json &info = message["idTagInfo"];
            add("bus:" + info["status"].get<std::string>() +
                (info.contains("idTag") ? "(" + info["idTag"].get<std::string>() + ")" : ""));
        } else if (message["type"] == "command") {
            add("board:" + std::to_string(message["data"]["commandId"].get<int>()) + "/" +
                message["data"]["payload"].dump());
        } else {
            add("bus:" + message["type"].get<std::string>());
        }
    }
    for (const std::string &frame : takeSmartFrames())
        add("smart:" + std::to_string(json::parse(frame)["data"]["commandId"].get<int>()));
    // Draining empties the ring, so a later call reports only the central-system frames queued
    // since this one.
    for (const OutgoingFrame &frame : drainSenderRing()) {
        json call = json::parse(frame.text);
        // An answer has its payload at index 2, while a call has its action there and the payload
        // at index 3. An answer with a missing status gives "answer:" and nothing after it.
        if (call[0] == 3) {  // the answer to a central-system request
            add("answer:" + call[2].value("status", std::string()));
            continue;
        }
        const json &payload = call[3];
        // An idTag is preferred over a status: Authorize shows the card, while StatusNotification,
        // which has no idTag, shows "Available" or "Preparing".
        std::string detail = payload.contains("idTag") ? payload["idTag"].get<std::string>()
                                                       : payload.value("status", std::string());
        add("cs:" + call[2].get<std::string>() + "(" + detail + ")");
    }
    return text;
}

// Fixture for the card and authorisation tests. SetUp builds the two stores once per test, while
// the tables of cases call fresh() before each case, so one case's station state does not reach
// the next.
class Authorization : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        fresh();
        // One accepted and one blocked row are enough to tell a local acceptance from a card that
        // is in the list but still has to be asked for.
        execSql(root + "/holmak/locallist.db",
                "CREATE TABLE LocalList(idTag TEXT, status TEXT, expiryDate TEXT);"
                "INSERT INTO LocalList VALUES('LISTED','Accepted',NULL),('LISTBLOCKED','Blocked',NULL);");
        createAuthorizationCacheTable();
        insertAuthorizationCache("CACHED");
    }

    // Records, keys and link as a connected, booted station with no local rule.
    void fresh()
    {
        // The flags below are cleared after the station is made fresh, so a case turns on just the
        // rules it is about.
        freshConnectedStation();
        for (ConfigKey key : {ConfigKey::LocalPreAuthorize, ConfigKey::LocalAuthorizeOffline,
                              ConfigKey::LocalAuthListEnabled, ConfigKey::AuthorizationCacheEnabled,
                              ConfigKey::AllowOfflineTxForUnknownId, ConfigKey::FreeModeActive})
            setConfigFlag(key, false);
        // The unplugged-start test depends on this value: 30 passes wait and the 31st times out.
        setConfigValue(ConfigKey::ConnectionTimeOut, "30");
        // This is the tag expected as acceptedRFID when free mode accepts without a card.
        setConfigText(ConfigKey::FreeModeRFID, "FREE");
        offlineQueueState.offline_flag = 0;
    }

    // As the router's handler does it: the card is kept, then the rules run.
    void present(const char *idTag)
    {
        // rfid_tag_send is set last, so the rules run with the value it had before this card.
        copyText(transactionState.rfidValue, idTag);
        handleCardPresented(idTag);
        transactionState.rfid_tag_send = 1;
    }

    // Cards in the local list, the cache and the offline rules.
    void offlineStation()
    {
        // Three values together make the station offline. Cases that clear connectionStatus alone
        // stand for a station still starting, where a new card sends nothing at all. The
        // configuration flags stay as they are, so the case must still enable an offline rule.
        webSocketLinkState.connectionStatus = 0;
        webSocketLinkState.centralSystemOnline = 0;
        offlineQueueState.offline_flag = 1;
    }
};

}  // namespace

// Calls authorizeLocally directly, without the card rules, and checks whether a card is accepted
// on the spot, sent to the central system as Authorize, or left undecided. An empty expected text
// means no frame may go out to the bus, the smart side or the central system.
TEST_F(Authorization, LocalDecisionOrAuthorize)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *idTag;
        const char *sent;
    } cases[] = {
        {"online without local rules asks the central system", [] {}, "LISTED", "cs:Authorize(LISTED)"},
        {"pre-authorised from the local list", [] {
             // With both flags on, the Accepted row settles the matter: the bus and the smart side
             // are told and no Authorize is sent.
             setConfigFlag(ConfigKey::LocalPreAuthorize, true);
             setConfigFlag(ConfigKey::LocalAuthListEnabled, true);
         }, "LISTED", "bus:Accepted(LISTED) smart:1"},
        {"a blocked list entry is asked for", [] {
             // A blocked row does not refuse the card here; it only fails to accept it, so the
             // decision passes to the central system.
             setConfigFlag(ConfigKey::LocalPreAuthorize, true);
             setConfigFlag(ConfigKey::LocalAuthListEnabled, true);
         }, "LISTBLOCKED", "cs:Authorize(LISTBLOCKED)"},
        {"the list is looked up without regard to case", [] {
             // The match ignores case, but the answer and acceptedRFID keep the card as presented,
             // "listed" and not "LISTED".
             setConfigFlag(ConfigKey::LocalPreAuthorize, true);
             setConfigFlag(ConfigKey::LocalAuthListEnabled, true);
         }, "listed", "bus:Accepted(listed) smart:1"},
        {"pre-authorised from the cache", [] {
             // The case after this one leaves the cache flag off and gets an Authorize for the
             // same card, which shows that both flags are needed.
             setConfigFlag(ConfigKey::LocalPreAuthorize, true);
             setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true);
         }, "CACHED", "bus:Accepted(CACHED) smart:1"},
        {"a disabled cache is not consulted", [] { setConfigFlag(ConfigKey::LocalPreAuthorize, true); }, "CACHED",
         "cs:Authorize(CACHED)"},
        {"offline from the cache", [this] {
             // Offline the cache is consulted through LocalAuthorizeOffline; LocalPreAuthorize
             // stays off.
             offlineStation();
             setConfigFlag(ConfigKey::LocalAuthorizeOffline, true);
             setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true);
         }, "CACHED", "bus:Accepted(CACHED) smart:1"},
        {"offline rules do not apply online", [] {
             // The same two flags as in the case before, but with the station online: the cached
             // card must still be asked for.
             setConfigFlag(ConfigKey::LocalAuthorizeOffline, true);
             setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true);
         }, "CACHED", "cs:Authorize(CACHED)"},
        {"offline, unknown card allowed", [this] {
             // UNKNOWN1 is in neither store, so the flag alone accepts it; the next case leaves
             // the flag off and expects silence.
             offlineStation();
             setConfigFlag(ConfigKey::AllowOfflineTxForUnknownId, true);
         }, "UNKNOWN1", "bus:Accepted(UNKNOWN1) smart:1"},
        {"offline, unknown card not allowed", [this] { offlineStation(); }, "UNKNOWN1", ""},
        {"an empty idTag decides nothing", [] {}, "", ""},
        {"an idTag over 20 characters decides nothing", [] {}, "ABCDEFGHIJKLMNOPQRSTU", ""},
    };
    for (const Case &c : cases) {
        fresh();
        c.setUp();
        // present() is not used here, so the card text it would have kept is stored by hand.
        copyText(transactionState.rfidValue, c.idTag);
        authorizeLocally(c.idTag);
        EXPECT_EQ(outcome(), c.sent) << c.name;
        // Derived from the expected text, not from the station: a start must be requested exactly
        // where "smart:1" is expected.
        bool accepted = std::string(c.sent).find("smart:1") != std::string::npos;
        EXPECT_EQ(transactionState.startRequested, accepted ? 1 : 0) << c.name;
        if (accepted) {
            EXPECT_STREQ(transactionState.acceptedRFID, c.idTag) << c.name;
        }
    }
    // The loop ended with the 21-character idTag, which must leave no offline tag behind. The same
    // check after an unknown card accepted offline then expects the tag to be kept.
    EXPECT_STREQ(transactionState.offline_rfidTag, "");
    fresh();
    offlineStation();
    setConfigFlag(ConfigKey::AllowOfflineTxForUnknownId, true);
    authorizeLocally("UNKNOWN1");
    EXPECT_STREQ(transactionState.offline_rfidTag, "UNKNOWN1");
}

// Runs whole card presentations through handleCardPresented. Without a session a card asks for
// authorisation, unless a reservation names another one. With a session, the matching card cancels
// it before the cable is plugged or stops it afterwards, and a different card is refused as
// Invalid. cardIdTag is checked too, since a refused or ignored card must not replace the stored
// one.
TEST_F(Authorization, CardRules)
{
    // Pilot 0 makes a session still waiting for the cable; 3 and 5 make one with a vehicle. In the
    // overlong case the session holds the first 20 characters of the 21-character card, so
    // comparing a shortened copy would stop the session and fail the case.
    auto session = [](int pilot, const char *card) {
        connectorState.pilotState = pilot;
        transactionState.authorize_flag = 1;
        copyText(transactionState.cardIdTag, card);
    };
    // An empty tag still reserves the connector, and then CARD1 is refused. Together with
    // session(0, "CARD1"), a cancel reports Reserved in place of Available and also sends a board
    // command.
    auto reserve = [](const char *idTag) {
        reservationState.reserved = 1;
        copyText(reservationState.reservationIdTag, idTag);
    };
    struct Case {
        const char *name;
        std::function<void()> setUp;
        const char *card;
        const char *sent;
        const char *cardIdTag;  // afterwards
    } cases[] = {
        {"first card, no pilot state yet", [] {}, "CARD1", "cs:Authorize(CARD1)", "CARD1"},
        {"first card, cable plugged", [] { connectorState.pilotState = 2; }, "CARD1", "cs:Authorize(CARD1)", "CARD1"},
        {"first card, no vehicle yet", [] { connectorState.pilotState = 0; }, "CARD1", "cs:Authorize(CARD1)", "CARD1"},
        {"reserved: the reservation's card", [&] { reserve("RES1"); }, "RES1", "cs:Authorize(RES1)", "RES1"},
        {"reserved: another card", [&] { reserve("RES1"); }, "CARD1", "bus:Invalid(CARD1)", ""},
        {"reserved with an empty idTag matches nothing", [&] { reserve(""); }, "CARD1", "bus:Invalid(CARD1)", ""},
        {"same card before the cable cancels", [&] { session(0, "CARD1"); }, "CARD1",
         "bus:Accepted(CARD1) smart:2 cs:StatusNotification(Available)", "CARD1"},
        {"same card before the cable, reserved", [&] { session(0, "CARD1"); reserve("CARD1"); }, "CARD1",
         "bus:Accepted(CARD1) board:19/2 smart:2 cs:StatusNotification(Reserved)", "CARD1"},
        {"another card before the cable", [&] { session(0, "CARD1"); }, "CARD2", "bus:Invalid(CARD2)", "CARD1"},
        {"the session's card stops it", [&] { session(3, "CARD1"); }, "CARD1", "bus:Accepted(CARD1) smart:2",
         "CARD1"},
        {"the remote-start idTag stops it", [&] {
             // The stored card is empty, so the match can only come from IdTagRemoteStart.
             // cardIdTag stays empty afterwards: a card that stops a session this way is not
             // stored as its card.
             session(3, "");
             copyText(transactionState.IdTagRemoteStart, "REMOTE1");
         }, "REMOTE1", "bus:Accepted(REMOTE1) smart:2", ""},
        {"the offline idTag stops it", [&] {
             // The same for a tag accepted offline, this time with pilot 5.
             session(5, "");
             copyText(transactionState.offline_rfidTag, "OFF1");
         }, "OFF1", "bus:Accepted(OFF1) smart:2", ""},
        {"another card during the session", [&] { session(3, "CARD1"); }, "CARD2", "bus:Invalid(CARD2)", "CARD1"},
        {"empty stored tags stop nothing", [&] { session(3, ""); }, "CARD2", "bus:Invalid(CARD2)", ""},
        {"an empty card is ignored", [&] { session(3, ""); }, "", "", ""},
        {"a card over 20 characters is ignored", [&] { session(3, "ABCDEFGHIJKLMNOPQRST"); },
         "ABCDEFGHIJKLMNOPQRSTU", "", "ABCDEFGHIJKLMNOPQRST"},
        {"while starting, no card starts", [] { webSocketLinkState.connectionStatus = 0; }, "CARD1", "", ""},
        {"while starting, the session's card stops", [&] {
             // Being not yet connected holds back new starts only; the session's own card can
             // still stop it.
             webSocketLinkState.connectionStatus = 0;
             session(3, "CARD1");
         }, "CARD1", "bus:Accepted(CARD1) smart:2", "CARD1"},
        {"offline, a card starts", [this] {
             // Unlike the starting station above, this one is marked offline and allows unknown
             // cards, so CARD1 is accepted without an Authorize.
             offlineStation();
             setConfigFlag(ConfigKey::AllowOfflineTxForUnknownId, true);
         }, "CARD1", "bus:Accepted(CARD1) smart:1", "CARD1"},
    };
    for (const Case &c : cases) {
        fresh();
        c.setUp();
        present(c.card);
        EXPECT_EQ(outcome(), c.sent) << c.name;
        EXPECT_STREQ(transactionState.cardIdTag, c.cardIdTag) << c.name;
        // "smart:2" is sent for a cancel as well as for a stop, so the pilot state tells them
        // apart: session(0, "CARD1") expects no local stop reason, session(3, "CARD1") expects
        // one.
        bool stopped = std::string(c.sent).find("smart:2") != std::string::npos && connectorState.pilotState != 0;
        EXPECT_EQ(transactionState.stopReason[STOP_LOCAL], stopped ? 1 : 0) << c.name;
        // In this table a StatusNotification is expected just for the two cancels before the
        // cable; they must withdraw the start and the authorisation and mark the status as
        // reported.
        if (std::string(c.sent).find("cs:StatusNotification") != std::string::npos) {
            EXPECT_EQ(transactionState.startRequested, 0) << c.name;
            EXPECT_EQ(transactionState.chargingAuthorised, 0) << c.name;
            EXPECT_EQ(transactionState.availableReported, 1) << c.name;
        }
    }
}

// Feeds status numbers to applyAuthorizationStatus as if an Authorize had been answered for CARD1.
// By this table 0 accepts, 1 is blocked, 2 expired, 3 invalid and 4 a concurrent transaction; 28
// stands for a number outside the known set and must leave everything as it was.
TEST_F(Authorization, AuthorizeAnswer)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        int status;
        const char *sent;
        int cached;  // CARD1 in the cache afterwards
        int authorised;
    } cases[] = {
        {"accepted", [] {}, 0, "bus:Accepted(CARD1) smart:1", 0, 1},
        {"accepted and cached", [] { setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true); }, 0,
         "bus:Accepted(CARD1) smart:1", 1, 1},
        {"accepted, not cached while the central system is away", [] {
             // The cache flag alone is not enough: with the central system marked away, the card
             // is accepted but not stored.
             setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true);
             webSocketLinkState.centralSystemOnline = 0;
         }, 0, "bus:Accepted(CARD1) smart:1", 0, 1},
        {"blocked and removed from the cache", [] {
             // CARD1 is put in the cache first so that its removal can be seen. The next case
             // leaves the flag off and expects the row to survive the same answer.
             setConfigFlag(ConfigKey::AuthorizationCacheEnabled, true);
             insertAuthorizationCache("CARD1");
         }, 1, "bus:Blocked(CARD1)", 0, 0},
        {"blocked, a disabled cache keeps the card", [] { insertAuthorizationCache("CARD1"); }, 1,
         "bus:Blocked(CARD1)", 1, 0},
        {"expired", [] {}, 2, "bus:Expired(CARD1)", 0, 0},
        {"invalid", [] {}, 3, "bus:Invalid(CARD1)", 0, 0},
        {"concurrent transaction", [] {}, 4, "bus:ConcurrentTx(CARD1)", 0, 0},
        {"an unknown status changes nothing", [] {}, 28, "", 0, 0},
        {"free mode accepts whatever the answer", [] { setConfigFlag(ConfigKey::FreeModeActive, true); }, 3,
         "bus:Accepted(CARD1) smart:1", 0, 1},
        {"free mode, already authorised: no refusal shown", [] {
             // With charging already authorised, a refusal in free mode sends nothing, requests no
             // second start and leaves the authorisation in place.
             setConfigFlag(ConfigKey::FreeModeActive, true);
             transactionState.chargingAuthorised = 1;
         }, 3, "", 0, 1},
    };
    for (const Case &c : cases) {
        fresh();
        // Cleared before setUp, because some cases insert CARD1 themselves and a row left by an
        // earlier case would spoil the lookup below.
        clearAuthorizationCache();
        c.setUp();
        copyText(transactionState.cardIdTag, "CARD1");
        copyText(transactionState.rfidValue, "CARD1");
        // Puts the station in the state present() leaves behind, with the card stored and marked
        // as sent, but without running the card rules.
        transactionState.rfid_tag_send = 1;
        applyAuthorizationStatus(c.status);
        EXPECT_EQ(outcome(), c.sent) << c.name;
        EXPECT_EQ(lookupAuthorizationCache("CARD1"), c.cached) << c.name;
        EXPECT_EQ(transactionState.chargingAuthorised, c.authorised) << c.name;
        bool started = std::string(c.sent).find("smart:1") != std::string::npos;
        EXPECT_EQ(transactionState.startRequested, started ? 1 : 0) << c.name;
    }
    // The last case was free mode already authorised, so no tag may have been recorded as
    // accepted.
    EXPECT_STREQ(transactionState.acceptedRFID, "");
    fresh();
    // No card is stored this time, so free mode falls back on its configured tag and notes that in
    // free_mode_send.
    setConfigFlag(ConfigKey::FreeModeActive, true);
    applyAuthorizationStatus(3);
    EXPECT_STREQ(transactionState.acceptedRFID, "FREE");
    EXPECT_EQ(transactionState.free_mode_send, 1);
}

// Calls superviseChargeStart once per simulated second for a start with no vehicle. The first call
// reports Preparing, the following ones stay silent, and the 31st gives the start up. No real time
// passes.
TEST_F(Authorization, UnpluggedStartTimesOutOnThe31stSecond)
{
    // Until a first limit arrives it is -1: the start must time out all the same.
    for (int limit : {16, -1}) {
        fresh();
        connectorState.pilotState = 0;
        transactionState.authorize_flag = 1;
        transactionState.startRequested = 1;
        connectorState.charging_profile_current_limit = limit;
        copyText(transactionState.acceptedRFID, "CARD1");
        superviseChargeStart();
        EXPECT_EQ(outcome(), "cs:StatusNotification(Preparing)") << limit;
        // With the call above this makes 30 in all, which brings the timer to 30, the configured
        // ConnectionTimeOut, without ending the wait.
        for (int second = 2; second <= 30; second++)
            superviseChargeStart();
        EXPECT_EQ(outcome(), "") << limit;
        EXPECT_EQ(transactionState.charge_start_timer, 30) << limit;
        // The timeout tells the bus and the smart side, reports Available again and resets the
        // request, the timer and the Preparing mark, so a later start begins from scratch.
        superviseChargeStart();
        EXPECT_EQ(outcome(), "bus:Timeout(CARD1) smart:2 cs:StatusNotification(Available)") << limit;
        EXPECT_EQ(transactionState.startRequested, 0) << limit;
        EXPECT_EQ(transactionState.charge_start_timer, 0) << limit;
        EXPECT_EQ(transactionState.preparingSent, 0) << limit;
    }
}

// One call of superviseChargeStart for different pilot and fault states. Pilot 2 or 5 turns the
// request into a pending StartTransaction; pilot 0 keeps waiting and reports Preparing if there is
// no fault; pilot -1, not known yet, keeps waiting without a report.
TEST_F(Authorization, PluggedStartWaitsForItsTransaction)
{
    struct Case {
        int pilot;
        unsigned fault;
        const char *sent;
        int pending;
    } cases[] = {
        {2, 0, "", 1},
        {5, 0, "", 1},
        {0, 0, "cs:StatusNotification(Preparing)", 0},
        {0, 4, "", 0},  // a fault: no Preparing
        {-1, 0, "", 0},
    };
    for (const Case &c : cases) {
        fresh();
        connectorState.pilotState = c.pilot;
        connectorState.faultState = c.fault;
        transactionState.startRequested = 1;
        superviseChargeStart();
        EXPECT_EQ(outcome(), c.sent) << c.pilot;
        EXPECT_EQ(transactionState.startTransactionPending, c.pending) << c.pilot;
        // The request is cleared only when it has become a pending transaction; otherwise it stays
        // set so that the next pass can try again.
        EXPECT_EQ(transactionState.startRequested, c.pending ? 0 : 1) << c.pilot;
    }
}

// Drives the whole supervisorStep, so the checks for an empty ring also show that no other step
// queues a frame during the wait.
TEST_F(Authorization, UnansweredAuthorizeIsResentThenTheSessionCloses)
{
    const char *frame = "[2,\"a1\",\"Authorize\",{\"idTag\":\"CARD1\"}]";
    copyText(transactionState.authorizeFrame, frame);
    transactionState.authorizeAwaitingAnswer = 1;
    // Needed because supervisorStep runs the Authorize resend only while the link counts as
    // established.
    webSocketLinkState.ws_established = 1;
    for (int second = 1; second <= 15; second++)
        supervisorStep();
    EXPECT_TRUE(drainSenderRing().empty());
    // The 15 passes above saw timer values 0 to 14; this 16th sees 15, which is over the limit of
    // 14, and queues the stored frame unchanged.
    supervisorStep();
    std::vector<OutgoingFrame> resent = drainSenderRing();
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].text, frame);
    EXPECT_EQ(transactionState.authorizeResendCount, 1);
    // The second resend, 32 s after the first send, comes with the end of the session.
    for (int second = 17; second <= 31; second++)
        supervisorStep();
    // The timer went back to 0 with the first resend, so passes 17 to 31 again see 0 to 14 and
    // stay quiet.
    EXPECT_TRUE(drainSenderRing().empty());
    EXPECT_EQ(webSocketLinkState.connectionStatus, 1);
    // Pass 32 raises the count to 2: the session is closed and the frame is still queued once,
    // ready for the next connection. The wait and its count are cleared as well.
    supervisorStep();
    EXPECT_EQ(drainSenderRing().size(), 1u);
    EXPECT_EQ(transactionState.authorizeAwaitingAnswer, 0);
    EXPECT_EQ(transactionState.authorizeResendCount, 0);
    EXPECT_EQ(webSocketLinkState.connectionStatus, 0);
    EXPECT_EQ(webSocketLinkState.ws_established, 0);
    EXPECT_EQ(webSocketLinkState.stopRequest, 1);
    // Not booted: nothing is resent.
    transactionState.authorizeAwaitingAnswer = 1;
    // Only the link flag is set again; connectionStatus stays 0 from the close, so the resend step
    // returns at once.
    webSocketLinkState.ws_established = 1;
    // Twenty passes go beyond the 16 that would bring a resend on a connected station.
    for (int second = 1; second <= 20; second++)
        supervisorStep();
    EXPECT_TRUE(drainSenderRing().empty());
}
