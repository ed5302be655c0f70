// Every answer of ReserveNow and CancelReservation from the strict central
// system: what the station answers, reports and tells the agent, and what
// reservation.db keeps.
#include "reservationStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;
class ReserveNowRows : public ReservationStation {};
}  // namespace

TEST_F(ReserveNowRows, EachAnswerAndWhatItLeaves)
{
    startIdle();
    struct Case {
        const char *name;
        int connectorId;
        long seconds;
        const char *idTag;
        int reservationId;
        const char *status;
    } refused[] = {
        {"another connector", 2, 600, "RES1", 1, "Rejected"},
        {"expired", 0, -60, "RES1", 1, "Rejected"},
        {"no reservation id", 0, 600, "RES1", -1, "Rejected"},
    };
    for (const Case &c : refused) {
        size_t agentFrom = station.agent.frameCount();
        EXPECT_EQ(reserve(c.connectorId, c.seconds, c.idTag, c.reservationId), c.status) << c.name;
        EXPECT_TRUE(busMessages("ReserveNow", agentFrom).empty()) << c.name;
    }
    EXPECT_EQ(storedRows(), "<no store>") << "a refused reservation is not stored";

    // A vehicle at the connector.
    size_t from = mark();
    station.agent.plugIn();
    ASSERT_TRUE(statusNotification(from, "Preparing", answerTimeout));
    EXPECT_EQ(reserve(0, 600, "RES1", 1), "Occupied");
    from = mark();
    station.agent.unplug();
    ASSERT_TRUE(statusNotification(from, "Available", answerTimeout));

    // A fault.
    from = mark();
    station.agent.setFaultState(1u << 2);
    ASSERT_TRUE(statusNotification(from, "Faulted", answerTimeout));
    EXPECT_EQ(reserve(0, 600, "RES1", 1), "Faulted");
    from = mark();
    station.agent.setFaultState(0);
    ASSERT_TRUE(statusNotification(from, "Available", answerTimeout));
    EXPECT_EQ(storedRows(), "<no store>");

    // Idle: held, reported Reserved, the agent told.
    from = mark();
    size_t agentFrom = station.agent.frameCount();
    EXPECT_EQ(reserve(0, 600, "res1", 1), "Accepted");
    EXPECT_TRUE(statusNotification(from, "Reserved", answerTimeout));
    ASSERT_TRUE(station.waitForSent("ReserveNow", answerTimeout, agentFrom));
    json told = busMessages("ReserveNow", agentFrom).at(0);
    EXPECT_EQ(told.value("idTag", ""), "res1");
    EXPECT_EQ(told.value("reservationId", ""), "1");
    EXPECT_EQ(told.value("connectorId", ""), "0");
    EXPECT_EQ(storedRows(), "0|res1|1");

    // The same id: renewed with the new card and expiry, not reported again.
    from = mark();
    agentFrom = station.agent.frameCount();
    EXPECT_EQ(reserve(0, 1200, "RES2", 1), "Accepted");
    ASSERT_TRUE(station.waitForSent("ReserveNow", answerTimeout, agentFrom));
    EXPECT_EQ(busMessages("ReserveNow", agentFrom).at(0).value("idTag", ""), "RES2");
    EXPECT_EQ(storedRows(), "0|RES2|1");

    // Another id while one is held.
    EXPECT_EQ(reserve(1, 600, "RES3", 2), "Occupied");
    EXPECT_EQ(storedRows(), "0|RES2|1");
    EXPECT_TRUE(statuses(from).empty()) << "no second Reserved";

    // The renewal's card is the one that may start: the first card is refused.
    size_t cardFrom = present("RES1");
    auto refusedCard = authorizationResponse(cardFrom, answerTimeout);
    ASSERT_TRUE(refusedCard);
    EXPECT_EQ((*refusedCard)["status"], "Invalid");

    // Cancelled: another id, then the held one, then none is held.
    agentFrom = station.agent.frameCount();
    EXPECT_EQ(cancel(2), "Rejected");
    from = mark();
    EXPECT_EQ(cancel(1), "Accepted");
    ASSERT_TRUE(station.waitForSent("CancelReservation", answerTimeout, agentFrom));
    EXPECT_EQ(busMessages("CancelReservation", agentFrom).size(), 1u);
    EXPECT_TRUE(statusNotification(from, "Available", answerTimeout)) << "the connector is reported again";
    EXPECT_EQ(storedRows(), "");
    EXPECT_EQ(cancel(1), "Rejected");
    expectNoValidationFailures();
}

TEST_F(ReserveNowRows, AnInoperativeConnectorIsUnavailable)
{
    startIdle("0");
    EXPECT_EQ(reserve(0, 600, "RES1", 1), "Unavailable");
    EXPECT_EQ(storedRows(), "<no store>");
    expectNoValidationFailures();
}
