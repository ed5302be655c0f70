// Remote starts by idTag, connector, profile purpose and AuthorizeRemoteTxRequests,
// each accepted one charged and then stopped remotely: another id is refused,
// the running one stops with reason "Remote".
#include "remoteStation.h"

#include <ctime>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;

// An expiry ten minutes from now, as the central system writes it.
std::string inTenMinutes()
{
    std::time_t later = std::time(nullptr) + 600;
    char text[32];
    // gmtime supplies UTC, which the literal Z promises; local time would move the expiry by the
    // zone's offset. The text is 20 characters and its terminator, so it fits the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&later));
    return text;
}

json profile(const char *purpose)
{
    // Only the purpose varies between cases. The schedule allows 10 A from the start and 13 A from
    // 600 seconds on. No transactionId is given, because the transaction doesn't exist yet when a
    // remote start is sent. The nested braces matter: nlohmann makes an object only of pairs that
    // begin with a string, so the list of periods becomes an array of two objects.
    return {{"chargingProfileId", 3},
            {"stackLevel", 0},
            {"chargingProfilePurpose", purpose},
            {"chargingProfileKind", "Relative"},
            {"chargingSchedule",
             {{"chargingRateUnit", "A"},
              {"chargingSchedulePeriod", {{{"startPeriod", 0}, {"limit", 10.0}}, {{"startPeriod", 600}, {"limit", 13.0}}}}}}};
}

class RemoteStart : public RemoteStation {
protected:
    // A started remote session: the vehicle charges under the remote idTag, is
    // refused a stop for another id and stops for the running one.
    void chargeAndStopRemotely(const std::string &idTag, size_t from)
    {
        // Searches from agentFrom, which the caller must set just before it sends the remote
        // start. With an older index, the response of an earlier case could be taken for this one.
        auto response = authorizationResponse(agentFrom, answerTimeout);
        ASSERT_TRUE(response) << idTag;
        EXPECT_EQ(*response, json({{"status", "Accepted"}, {"idTag", idTag}}));
        station.agent.startCharging();
        json start = nextCall("StartTransaction", from);
        EXPECT_EQ(start["params"]["idTag"], idTag);
        ASSERT_TRUE(statusNotification(from, "Charging", answerTimeout)) << idTag;
        // The id comes from the central system's answer to StartTransaction, not from the
        // station's call, so it has to be polled for. The lambda stores each reading and succeeds
        // once it is positive.
        int transactionId = -1;
        ASSERT_TRUE(eventually([&] { return (transactionId = answeredTransactionId(start["messageId"])) > 0; }));
        // The wrong id has to be tried while the session still runs, or a refusal would prove
        // nothing about matching ids. With transaction 7 running, 8 is Rejected and then 7 is
        // Accepted.
        EXPECT_EQ(status("RemoteStopTransaction", {{"transactionId", transactionId + 1}}), "Rejected");
        // Taken after the refused stop and before the real one, so that only a stop command sent
        // from here on counts.
        size_t smartFrom = smart.frameCount();
        EXPECT_EQ(status("RemoteStopTransaction", {{"transactionId", transactionId}}), "Accepted");
        EXPECT_TRUE(stopCommand(smartFrom));
        // The vehicle is played by the test, so it has to end charging itself once the station has
        // commanded the stop; StopTransaction is awaited only after that.
        station.agent.stopCharging();
        json stop = nextCall("StopTransaction", from);
        EXPECT_EQ(stop["params"]["transactionId"], transactionId);
        EXPECT_EQ(stop["params"]["reason"], "Remote");
        // A new mark, so that only an Available reported after unplugging counts. Waiting for it
        // leaves the connector free for the next case, which begins by plugging in again.
        size_t unplugged = mark();
        station.agent.unplug();
        ASSERT_TRUE(statusNotification(unplugged, "Available", answerTimeout));
    }
    // Index into the agent's frames from which authorization responses are searched. The test body
    // sets it for each case and chargeAndStopRemotely reads it.
    size_t agentFrom = 0;
};

}  // namespace

// The cases share one station, so each has to end unplugged and Available, and the configuration
// set for one stays in force for the next. The order of the table matters too: the reservation
// rows depend on a case before them having plugged a vehicle in.
TEST_F(RemoteStart, ByIdTagConnectorPurposeAndRemoteAuthorisation)
{
    startOnline();
    // With AuthorizeRemoteTxRequests on, the remote start is answered before the central system
    // has judged the idTag. The BLOCKED1 row therefore expects Accepted and yet no session.
    central.setIdTagStatus("BLOCKED1", "Blocked");
    struct Case {
        const char *name;
        bool authorizeRemote;
        json request;
        const char *answer;
        // Also holds the spelling the station reports: a request for "remote1" has to appear as
        // "REMOTE1" in the agent's response and in StartTransaction.
        const char *startedAs;  // the idTag the session runs under; nullptr: none starts
        bool profileForwarded;
        const char *reservedFor = nullptr;  // the connector is reserved for this idTag first
    } cases[] = {
        {"plain", false, {{"idTag", "remote1"}, {"connectorId", 1}}, "Accepted", "REMOTE1", false},
        {"no connector named", false, {{"idTag", "REMOTE2"}}, "Accepted", "REMOTE2", false},
        {"connector 0", false, {{"idTag", "REMOTE3"}, {"connectorId", 0}}, "Rejected", nullptr, false},
        {"connector 2 of one", false, {{"idTag", "REMOTE3"}, {"connectorId", 2}}, "Rejected", nullptr, false},
        // The vehicle's state is known from here on: a reservation can be taken.
        {"reserved for it", false, {{"idTag", "RES1"}, {"connectorId", 1}}, "Accepted", "RES1", false, "RES1"},
        {"reserved for another", false, {{"idTag", "OTHER1"}, {"connectorId", 1}}, "Rejected", nullptr, false, "RES1"},
        {"TxProfile", false, {{"idTag", "REMOTE4"}, {"connectorId", 1}, {"chargingProfile", profile("TxProfile")}},
         "Accepted", "REMOTE4", true},
        {"TxProfile of a refused start", false,
         {{"idTag", "REMOTE5"}, {"connectorId", 2}, {"chargingProfile", profile("TxProfile")}}, "Rejected", nullptr,
         false},
        {"TxDefaultProfile", false,
         {{"idTag", "REMOTE5"}, {"connectorId", 1}, {"chargingProfile", profile("TxDefaultProfile")}}, "Rejected",
         nullptr, false},
        {"authorised first", true, {{"idTag", "remote6"}, {"connectorId", 1}}, "Accepted", "REMOTE6", false},
        {"authorised first, blocked", true, {{"idTag", "BLOCKED1"}, {"connectorId", 1}}, "Accepted", nullptr, false},
        {"authorised first, TxProfile", true, {{"idTag", "REMOTE7"}, {"chargingProfile", profile("TxProfile")}},
         "Accepted", "REMOTE7", true},
        {"authorised first, ChargePointMaxProfile", true,
         {{"idTag", "REMOTE8"}, {"chargingProfile", profile("ChargePointMaxProfile")}}, "Rejected", nullptr, false},
        {"authorised first, reserved for it", true, {{"idTag", "RES2"}, {"connectorId", 1}}, "Accepted", "RES2", false,
         "RES2"},
        {"authorised first, reserved for another", true, {{"idTag", "OTHER2"}, {"connectorId", 1}}, "Rejected",
         nullptr, false, "RES2"},
    };
    // Incremented before use, so the four reserving rows get 41 to 44. The value stays that of the
    // latest reservation, which is what the cancellation further down relies on.
    int reservationId = 40;
    // Follows the station's setting so that it is changed only when a row differs from the one
    // before, here once, at the first "authorised first" row. The rows ahead of that send no
    // change and count on the station starting with false.
    bool authorizeRemote = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.authorizeRemote != authorizeRemote) {
            change("AuthorizeRemoteTxRequests", c.authorizeRemote ? "true" : "false");
            authorizeRemote = c.authorizeRemote;
        }
        // Covers the reservation, the plugging in and the start, so every later search for this
        // case's calls begins here.
        size_t from = mark();
        if (c.reservedFor) {
            EXPECT_EQ(status("ReserveNow", {{"connectorId", 1},
                                            {"expiryDate", inTenMinutes()},
                                            {"idTag", c.reservedFor},
                                            {"reservationId", ++reservationId}}),
                      "Accepted");
            ASSERT_TRUE(statusNotification(from, "Reserved", answerTimeout));
        }
        station.agent.plugIn();
        // No Preparing is awaited while the connector is reserved; a heartbeat round trip stands
        // in as the sign that the station has gone on.
        if (c.reservedFor)
            heartbeatMark();
        else
            ASSERT_TRUE(statusNotification(from, "Preparing", answerTimeout));
        // Both indexes are taken after plugging in and right before the request, so what the
        // smart-charging service and the agent receive from here on belongs to this start.
        size_t smartFrom = smart.frameCount();
        agentFrom = station.agent.frameCount();
        EXPECT_EQ(status("RemoteStartTransaction", c.request), c.answer);
        if (c.authorizeRemote && std::string(c.answer) == "Accepted") {
            json authorize = nextCall("Authorize", from);
            // The only accepted row that starts nothing is the blocked one, hence the fixed idTag.
            // Another such row would need its own expected value here.
            EXPECT_EQ(authorize["params"]["idTag"], c.startedAs ? c.startedAs : "BLOCKED1");
        }
        if (c.profileForwarded) {
            auto forwarded = smartMessage("RemoteStartProfileMessage", smartFrom, answerTimeout);
            ASSERT_TRUE(forwarded);
            EXPECT_EQ((*forwarded)["data"], c.request) << "the request object as the central system sent it";
        }
        if (c.startedAs) {
            // The direct start command is checked only where neither an Authorize nor a
            // reservation comes into play; the other sessions are proved by the steps in
            // chargeAndStopRemotely.
            if (!c.authorizeRemote && !c.reservedFor) {
                EXPECT_TRUE(smartCommand(smartFrom, 1, answerTimeout)) << "start charging";
            }
            chargeAndStopRemotely(c.startedAs, from);
        } else {
            if (c.authorizeRemote && std::string(c.answer) == "Accepted") {
                auto response = authorizationResponse(agentFrom, answerTimeout);
                ASSERT_TRUE(response);
                EXPECT_EQ((*response)["status"], "Blocked");
            }
            // A Heartbeat asked for later has come: what the refusal could have sent has too.
            heartbeatMark();
            EXPECT_TRUE(calls("StartTransaction", from).empty());
            // Not even once the vehicle asks for power.
            station.agent.startCharging();
            // The heartbeat only orders what the central system's requests caused, while the
            // vehicle's wish reaches the program through the agent. Two round trips give it more
            // time to react before the absence of a StartTransaction is judged.
            heartbeatMark();
            heartbeatMark();
            EXPECT_TRUE(calls("StartTransaction", from).empty());
            size_t unplugged = mark();
            // A refused start leaves the other idTag's reservation standing. It is cancelled
            // before unplugging so that the connector can become Available and the next row finds
            // it free.
            if (c.reservedFor) {
                EXPECT_EQ(status("CancelReservation", {{"reservationId", reservationId}}), "Accepted");
            }
            station.agent.unplug();
            ASSERT_TRUE(statusNotification(unplugged, "Available", answerTimeout));
        }
        // Checked in both directions and only at the end of the case: a profile from a refused
        // start must not have reached the service even late.
        EXPECT_EQ(smartMessageSent("RemoteStartProfileMessage", smartFrom), c.profileForwarded);
    }
    expectNoValidationFailures();
}
