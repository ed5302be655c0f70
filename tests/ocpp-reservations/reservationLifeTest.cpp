// How a reservation ends or lives on: the reserved card's transaction, the
// expiry, and a restart that brings back only what was accepted and is not
// yet expired.
#include "reservationStation.h"

#include <ctime>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;
class ReservationLife : public ReservationStation {
protected:
    // Waits until the station's clock has passed the expiry.
    static bool passed(const std::string &expiry)
    {
        // Comparing the texts orders the times, because both come from expiryIn() with fixed-width
        // fields, the year first: "...12:00:05Z" is greater than "...12:00:04Z". The comparison is
        // strict, so the second of the expiry itself does not count as passed.
        return eventually([&] { return expiryIn(0) > expiry; }, 20s);
    }
};
}  // namespace

TEST_F(ReservationLife, TheReservedCardsTransactionEndsIt)
{
    startIdle();
    ASSERT_EQ(reserve(0, 600, "OLD1", 11), "Accepted");
    // The same id with another card replaces the first reservation, so the transaction below must
    // match NEW1 and not OLD1.
    ASSERT_EQ(reserve(0, 900, "NEW1", 11), "Accepted");
    json start = chargeWith("NEW1");
    ASSERT_FALSE(start.empty());
    // The default of -1 turns a missing reservationId into a failed comparison instead of an
    // exception.
    EXPECT_EQ(start["params"].value("reservationId", -1), 11);
    EXPECT_EQ(start["params"].value("idTag", ""), "NEW1");
    // An empty string means the database opened and holds no row; "<no store>" would mean it could
    // not be opened.
    EXPECT_EQ(storedRows(), "");
    EXPECT_EQ(cancel(11), "Rejected") << "the transaction ended the reservation";
    // Marked before charging stops, so the search for "Reserved" below covers the reports from the
    // stop until the connector is Available again.
    size_t from = mark();
    station.agent.stopCharging();
    json stop = nextCall("StopTransaction", from);
    EXPECT_EQ(stop["params"].value("reason", ""), "Local");
    station.agent.unplug();
    EXPECT_TRUE(statusNotification(from, "Available", answerTimeout));
    for (const std::string &status : statuses(from))
        EXPECT_NE(status, "Reserved") << "Reserved after the transaction";
    expectNoValidationFailures();
}

TEST_F(ReservationLife, ExpiryEndsIt)
{
    startIdle();
    size_t from = mark();
    std::string expiry = expiryIn(3);
    ASSERT_EQ(reserve(0, 3, "SOON1", 12), "Accepted");
    ASSERT_TRUE(statusNotification(from, "Reserved", answerTimeout));
    // The 15 seconds cover the 3 until the expiry and leave time for the station to notice it and
    // report.
    ASSERT_TRUE(statusNotification(from, "Available", 15s)) << "the reservation did not expire";
    EXPECT_TRUE(passed(expiry));
    EXPECT_EQ(storedRows(), "");
    EXPECT_EQ(cancel(12), "Rejected") << "an expired id is not held";
    // Another card may charge again.
    json start = chargeWith("ANY1");
    // With no reservation held, the member has to be left out of the request altogether, not sent
    // with a placeholder value.
    EXPECT_FALSE(start["params"].contains("reservationId")) << start.dump();
    expectNoValidationFailures();
}

TEST_F(ReservationLife, ARestartBringsBackOnlyTheHeldReservation)
{
    startIdle();
    ASSERT_EQ(reserve(0, 600, "KEEP1", 21), "Accepted");
    // Refused because 21 is held. Its card and id are tried again after the restart to show that a
    // refused request left nothing behind to restore.
    ASSERT_EQ(reserve(0, 600, "LOST1", 22), "Occupied");
    // Two positions are needed: mark() counts what the central system recorded, frameCount() what
    // the agent received. Both are taken before the restart, so nothing sent during the boot is
    // missed.
    size_t from = mark();
    size_t agentFrom = station.agent.frameCount();
    restart();
    EXPECT_TRUE(statusNotification(from, "Reserved", answerTimeout)) << "not reported Reserved after the boot";
    ASSERT_TRUE(station.waitForSent("ReserveNow", answerTimeout, agentFrom));
    EXPECT_EQ(busMessages("ReserveNow", agentFrom).at(0).value("idTag", ""), "KEEP1");
    size_t cardFrom = present("LOST1");
    auto refused = authorizationResponse(cardFrom, answerTimeout);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["status"], "Invalid");
    EXPECT_EQ(cancel(22), "Rejected");
    // Accepted only because id 21 came back from the database; a different id would be answered
    // "Occupied", as 22 was above.
    EXPECT_EQ(reserve(0, 600, "KEEP2", 21), "Accepted") << "a renewal after the boot is answered";
    EXPECT_EQ(cancel(21), "Accepted");

    // Expired while the station was down: gone after the boot.
    std::string expiry = expiryIn(3);
    ASSERT_EQ(reserve(0, 3, "GONE1", 23), "Accepted");
    // Stopped before the expiry is waited for, so the running program cannot end the reservation
    // itself and the boot has to deal with the expired row.
    station.program.stop();
    ASSERT_TRUE(passed(expiry));
    // Marked again after the wait, so the "Reserved" reported when GONE1 was accepted is not
    // counted against the boot.
    from = mark();
    restart();
    EXPECT_TRUE(statusNotification(from, "Available", answerTimeout));
    for (const std::string &status : statuses(from))
        EXPECT_NE(status, "Reserved");
    EXPECT_EQ(storedRows(), "");
    EXPECT_EQ(cancel(23), "Rejected");
    expectNoValidationFailures();
}
