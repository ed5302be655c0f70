// ReserveNow and CancelReservation through the dispatcher, the stored
// reservation after a boot and the StartTransaction answer that ends one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "dispatchStation.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "reserveNow.h"
#include "startTransaction.h"
#include "station/stationPaths.h"
#include "stores/reservationStore.h"
#include "supervision/supervisor.h"
#include "testSupport.h"

using nlohmann::json;

namespace {

// A local time as the station writes its own, seconds from now.
std::string expiryIn(long seconds)
{
    // Negative seconds give a time already past. The Z is plain text in the format while the
    // digits are local time, so the reader of the date has to take them as local too.
    time_t at = time(nullptr) + seconds;
    struct tm local;
    localtime_r(&at, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &local);
    return text;
}

std::string reserveRequest(int connectorId, long seconds, const char *idTag, int reservationId)
{
    return json{{"connectorId", connectorId}, {"expiryDate", expiryIn(seconds)}, {"idTag", idTag},
                {"reservationId", reservationId}}
        .dump();
}

// Fixture in which dispatch() hands over a request, sent() drains the frames and bus messages it
// left into one Sent, and storedRows() reads the database file. The tests compare the places where
// a reservation shows: the record, the store and the messages.
class ReservationRequests : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        // With pilotState 0 the connector is free for a reservation; 2 and -1 are answered with
        // Occupied.
        connectorState.pilotState = 0;
    }

    int dispatch(const std::string &action, const std::string &request)
    {
        std::string payload = action + "\"," + request;
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), payload.c_str(), "req-7");
    }
    // What one request sent: its answer status ("" when none), the actions of
    // the other CALLs queued, the bus message types.
    struct Sent {
        std::string status;
        std::vector<std::string> calls;
        std::vector<std::string> bus;
        std::vector<json> busMessages;
    };
    Sent sent()
    {
        Sent s;
        for (const std::string &text : takeQueuedFrames()) {
            json frame = json::parse(text);
            // "?" marks an answer to req-7 without a status, which differs from "" for no answer.
            // A CALL is noted as action, space and status, such as "StatusNotification Reserved".
            if (frame[0] == 3 && frame[1] == "req-7")
                s.status = frame[2].value("status", "?");
            else if (frame[0] == 2)
                s.calls.push_back(frame[2].get<std::string>() + " " + frame[3].value("status", ""));
        }
        for (const std::string &text : takeRoutingFrames()) {
            json message = json::parse(text);
            s.bus.push_back(message.value("type", ""));
            s.busMessages.push_back(message);
        }
        return s;
    }
    std::string storedRows()
    {
        if (!fileExists(holmakPath("reservation.db")))
            return "<no store>";
        // Rows are joined with semicolons, so "0|second|5" also proves that there is just one.
        // Over no rows group_concat gives NULL, which the tests see as the null text.
        return queryText(holmakPath("reservation.db"),
                         "SELECT group_concat(connectorId||'|'||idTag||'|'||reservationId, ';') FROM reservation");
    }
    // For readable requests: a refusal counts as CALL_HANDLED just as an acceptance does.
    // Malformed ones go through dispatch() directly.
    Sent reserve(const std::string &request)
    {
        EXPECT_EQ(dispatch("ReserveNow", request), CALL_HANDLED) << request;
        return sent();
    }
    Sent cancel(const std::string &request)
    {
        EXPECT_EQ(dispatch("CancelReservation", request), CALL_HANDLED) << request;
        return sent();
    }
    // A restart: the records start afresh, the store stays.
    void restart()
    {
        resetRecords(1);
        connectorState.pilotState = 0;
    }
};

}  // namespace

// The rows fix which condition wins: faultState 1 together with chargerAvailability 0 gives
// Faulted, not Unavailable. Connector 0 and the own connector 1 can be reserved, connector 2 is
// Rejected. An acceptance shows in the record, the store, on the bus and in a StatusNotification;
// a refusal must show in none of them.
TEST_F(ReservationRequests, EachRowOfTheDecision)
{
    struct Case {
        const char *name;
        void (*station)();
        // Built together with the table, so its expiry counts from then and not from the row's
        // run; the tolerance of 2 seconds below takes that up.
        std::string request;
        const char *status;
        bool reserved;
    } cases[] = {
        {"fault", [] { connectorState.faultState = 4; }, reserveRequest(0, 600, "card1", 7), "Faulted", false},
        {"inoperative", [] { connectorState.chargerAvailability = 0; }, reserveRequest(0, 600, "card1", 7),
         "Unavailable", false},
        {"fault before inoperative", [] { connectorState.faultState = 1; connectorState.chargerAvailability = 0; },
         reserveRequest(1, 600, "card1", 7), "Faulted", false},
        {"other connector", [] {}, reserveRequest(2, 600, "card1", 7), "Rejected", false},
        {"expired", [] {}, reserveRequest(0, -60, "card1", 7), "Rejected", false},
        {"no reservation id", [] {}, reserveRequest(0, 600, "card1", -1), "Rejected", false},
        {"vehicle plugged", [] { connectorState.pilotState = 2; }, reserveRequest(0, 600, "card1", 7), "Occupied",
         false},
        {"pilot not yet known", [] { connectorState.pilotState = -1; }, reserveRequest(0, 600, "card1", 7), "Occupied",
         false},
        {"connector 0", [] {}, reserveRequest(0, 600, "card1", 7), "Accepted", true},
        {"own connector", [] {}, reserveRequest(1, 600, "card1", 7), "Accepted", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: restart() puts pilotState back to 0, so c.station() has to come after
        // it, and the queues are emptied before the request so that sent() shows that request
        // alone.
        restart();
        // The store outlives restart(), so the row of an accepted case would still be there for
        // the next.
        deleteReservations();
        takeQueuedFrames();
        takeRoutingFrames();
        c.station();
        Sent s = reserve(c.request);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(reservationState.reserved, c.reserved ? 1 : 0);
        if (c.reserved) {
            EXPECT_EQ(s.calls, std::vector<std::string>({"StatusNotification Reserved"}));
            EXPECT_EQ(s.bus, std::vector<std::string>({"ReserveNow"}));
            // The bus gets the idTag as it was sent, the record keeps it in upper case.
            EXPECT_EQ(s.busMessages[0].value("idTag", ""), "card1");
            EXPECT_STREQ(reservationState.reservationIdTag, "CARD1");
            EXPECT_NEAR(reservationState.reservationTimer, 600, 2);
            // substr(1) drops the connector digit: "0|card1|7" and "1|card1|7" both give
            // "|card1|7".
            EXPECT_EQ(storedRows().substr(1), "|card1|7");
        } else {
            EXPECT_TRUE(s.calls.empty());
            EXPECT_TRUE(s.bus.empty());
            EXPECT_TRUE(storedRows() == "<none>" || storedRows() == "<no store>" || storedRows() == "<null>")
                << "a refused reservation is not stored: " << storedRows();
        }
    }
}

// The same id renews a held reservation, another id is answered Occupied and changes nothing, and
// a cancellation succeeds once, for the held id.
TEST_F(ReservationRequests, RenewalOtherIdAndCancellation)
{
    ASSERT_EQ(reserve(reserveRequest(0, 600, "first", 5)).status, "Accepted");

    // The same id again: a renewal with the new card and expiry, no second Reserved.
    Sent renewed = reserve(reserveRequest(0, 1200, "second", 5));
    EXPECT_EQ(renewed.status, "Accepted");
    EXPECT_TRUE(renewed.calls.empty());
    ASSERT_EQ(renewed.bus, std::vector<std::string>({"ReserveNow"}));
    EXPECT_EQ(renewed.busMessages[0].value("idTag", ""), "second");
    EXPECT_STREQ(reservationState.reservationIdTag, "SECOND");
    EXPECT_NEAR(reservationState.reservationTimer, 1200, 2);
    EXPECT_EQ(storedRows(), "0|second|5");

    Sent other = reserve(reserveRequest(0, 600, "third", 6));
    EXPECT_EQ(other.status, "Occupied");
    EXPECT_STREQ(reservationState.reservationIdTag, "SECOND") << "a refused request changes nothing";
    EXPECT_EQ(reservationState.reservationId, 5);
    EXPECT_EQ(storedRows(), "0|second|5");

    // These name a reservationId that is not the number 5, and are handled and Rejected; a request
    // without the key is malformed instead. The text "05" is not taken as 5, and 5.5 is not cut to
    // it.
    struct Case {
        const char *request;
        const char *status;
    } refused[] = {
        {R"({"reservationId":6})", "Rejected"},
        {R"({"reservationId":""})", "Rejected"},
        {R"({"reservationId":"05"})", "Rejected"},
        {R"({"reservationId":5.5})", "Rejected"},
        {R"({"reservationId":{"reservationId":5}})", "Rejected"},
    };
    for (const Case &c : refused) {
        Sent s = cancel(c.request);
        EXPECT_EQ(s.status, c.status) << c.request;
        EXPECT_TRUE(s.bus.empty()) << c.request;
    }
    EXPECT_EQ(reservationState.reserved, 1);

    // A value other than -1, so that the change made by the cancellation can be seen.
    connectorState.previousPilotState = 0;
    Sent held = cancel(R"({"reservationId":5})");
    EXPECT_EQ(held.status, "Accepted");
    ASSERT_EQ(held.bus, std::vector<std::string>({"CancelReservation"}));
    // The bus carries the id as text: with a text default, value() in nlohmann throws if the
    // member is a number.
    EXPECT_EQ(held.busMessages[0].value("reservationId", ""), "5");
    EXPECT_EQ(reservationState.reserved, 0);
    EXPECT_EQ(reservationState.reservationId, -1);
    EXPECT_EQ(connectorState.previousPilotState, -1) << "the connector's status is reported again";
    EXPECT_EQ(storedRows(), "<null>");

    EXPECT_EQ(cancel(R"({"reservationId":5})").status, "Rejected") << "a cancelled id is no longer held";
}

TEST_F(ReservationRequests, AnExpiredReservationCannotBeCancelled)
{
    ASSERT_EQ(reserve(reserveRequest(0, 2, "card1", 9)).status, "Accepted");
    // The two supervision calls take the 2-second reservation to its end without the test having
    // to wait.
    superviseReservation();
    superviseReservation();
    ASSERT_EQ(reservationState.reserved, 0);
    EXPECT_EQ(cancel(R"({"reservationId":9})").status, "Rejected");
    // reservationId is -1 when nothing is reserved, so a cancellation with -1 must not count as a
    // match.
    EXPECT_EQ(cancel(R"({"reservationId":-1})").status, "Rejected");
}

// What outlasts restart() is the store, so this shows what gets into it and what
// reapplyStoredReservation() makes of it. An accepted reservation is held again and announced on
// the bus and to the central system.
TEST_F(ReservationRequests, OnlyAnAcceptedReservationComesBackAfterABoot)
{
    // Refused while the vehicle is plugged: nothing to revive.
    connectorState.pilotState = 2;
    ASSERT_EQ(reserve(reserveRequest(0, 600, "card1", 3)).status, "Occupied");
    restart();
    reapplyStoredReservation();
    EXPECT_EQ(reservationState.reserved, 0);
    EXPECT_EQ(sent().calls.size(), 0u);

    ASSERT_EQ(reserve(reserveRequest(0, 600, "card1", 3)).status, "Accepted");
    restart();
    reapplyStoredReservation();
    Sent boot = sent();
    EXPECT_EQ(boot.status, "") << "no answer for a re-applied reservation";
    EXPECT_EQ(boot.calls, std::vector<std::string>({"StatusNotification Reserved"}));
    EXPECT_EQ(boot.bus, std::vector<std::string>({"ReserveNow"}));
    EXPECT_EQ(reservationState.reserved, 1);
    EXPECT_EQ(reservationState.reappliedAfterBoot, 1);
    EXPECT_EQ(reservationState.reservationId, 3);
    EXPECT_STREQ(reservationState.reservationIdTag, "CARD1");
    EXPECT_NEAR(reservationState.reservationTimer, 600, 2);

    // A renewal after the boot is answered.
    EXPECT_EQ(reserve(reserveRequest(0, 900, "card2", 3)).status, "Accepted");
    // 1 marks a reservation that came from the store; a ReserveNow with the same id takes the mark
    // back to 0.
    EXPECT_EQ(reservationState.reappliedAfterBoot, 0);

    // With a vehicle plugged meanwhile it waits for the next boot; past its
    // expiry it is dropped for good.
    struct Case {
        long seconds;
        int pilot;
        const char *rows;
    } cases[] = {{600, 2, "0|card1|3"}, {-5, 0, "<null>"}};
    for (const Case &c : cases) {
        deleteReservations();
        createReservationTable();
        // Written straight to the store, since ReserveNow would refuse the expired one. The table
        // is created first so that the insert has somewhere to go.
        insertReservation("0", expiryIn(c.seconds), "card1", "3");
        restart();
        // Has to stand between restart(), which puts the pilot back to 0, and the re-applying,
        // which depends on it.
        connectorState.pilotState = c.pilot;
        reapplyStoredReservation();
        EXPECT_EQ(reservationState.reserved, 0) << c.seconds;
        EXPECT_EQ(reservationState.reservationId, -1) << c.seconds;
        EXPECT_EQ(storedRows(), c.rows) << c.seconds;
        EXPECT_TRUE(sent().calls.empty()) << c.seconds;
    }
    // The expired case ran last and left the table without a row.
    restart();
    reapplyStoredReservation();
    EXPECT_EQ(reservationState.reserved, 0) << "an empty store holds nothing";
}

// A reservation also ends by being used. The answer's payload goes directly to its parser, after
// which record, timer and store are all cleared, so a later cancellation finds nothing to match.
TEST_F(ReservationRequests, TheStartTransactionAnswerEndsAnActiveReservation)
{
    ASSERT_EQ(reserve(reserveRequest(0, 600, "card1", 4)).status, "Accepted");
    connectorState.previousPilotState = 3;
    parseStartTransactionResponse(R"({"idTagInfo":{"status":"Accepted"},"transactionId":12})");
    EXPECT_EQ(reservationState.reserved, 0);
    EXPECT_EQ(reservationState.reservationId, -1);
    EXPECT_EQ(reservationState.reservationTimer, 0);
    EXPECT_EQ(storedRows(), "<null>");
    EXPECT_EQ(cancel(R"({"reservationId":4})").status, "Rejected");
}

// An unreadable request is dropped whole: no answer queued here, no CALL, no bus message and no
// reservation, so the rows need no reset between them.
TEST_F(ReservationRequests, UnreadableRequestsAreMalformed)
{
    std::string tooLongTag(21, 'A');
    const char *cases[][2] = {
        {"ReserveNow", "not json"},
        {"ReserveNow", "[]"},
        {"ReserveNow", R"({"expiryDate":"2030-01-01T00:00:00Z","idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":"A"})"},
        {"ReserveNow", R"({"connectorId":"0","expiryDate":"2030-01-01T00:00:00Z","idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":2030,"idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":7,"reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":"A","reservationId":true})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":"A","reservationId":1.5})"},
        {"ReserveNow", R"({"connectorId":99999999999,"expiryDate":"2030-01-01T00:00:00Z","idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"tomorrow","idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00.0000000000000+01:00","idTag":"A","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":"AAAAAAAAAAAAAAAAAAAAA","reservationId":1})"},
        {"ReserveNow", R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00Z","idTag":"A\u0000","reservationId":1})"},
        {"CancelReservation", "not json"},
        {"CancelReservation", "{}"},
        {"CancelReservation", R"({"id":5})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dispatch(c[0], c[1]), CALL_MALFORMED) << c[0] << " " << c[1];
        Sent s = sent();
        EXPECT_EQ(s.status, "") << c[1];
        EXPECT_TRUE(s.calls.empty() && s.bus.empty()) << c[1];
        EXPECT_EQ(reservationState.reserved, 0) << c[1];
    }
    // An escaped idTag is the card it stands for; an idTag of 20 is whole.
    EXPECT_EQ(reserve(json{{"connectorId", 0}, {"expiryDate", expiryIn(60)}, {"idTag", std::string(20, 'b')},
                           {"reservationId", 8}}.dump()).status, "Accepted");
    EXPECT_STREQ(reservationState.reservationIdTag, std::string(20, 'B').c_str());
    // Without this the next request, which has the same id 8, would be a renewal instead of a new
    // reservation.
    clearReservation();
    // Written by hand, because dump() would put out a plain A in place of the escape. The object
    // under parentIdTag shows that this extra member does not make the request malformed.
    std::string escaped = R"({"connectorId":0,"expiryDate":")" + expiryIn(60) +
                          R"(","idTag":"\u0041bc","reservationId":8,"parentIdTag":{"x":1}})";
    EXPECT_EQ(reserve(escaped).status, "Accepted");
    EXPECT_STREQ(reservationState.reservationIdTag, "ABC");
}
