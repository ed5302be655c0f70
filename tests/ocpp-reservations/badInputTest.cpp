// Reservation requests the strict central system would never send, written
// raw: each gets the answer of its rows or a CALLERROR, never silence, and
// the station goes on.
#include "reservationStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
class ReservationBadInput : public ReservationStation {};
}  // namespace

TEST_F(ReservationBadInput, IsAnsweredAndLeavesNoReservation)
{
    startIdle();
    // One expiry ten minutes ahead serves the rows that need a valid one, so an expired time
    // cannot be the cause of their refusal.
    const std::string future = expiryIn(600);
    // One character over the 20 that the reservation after the loop is accepted with, so the row
    // tests the length limit right at its edge.
    const std::string tooLongTag(21, 'T');
    struct Case {
        const char *name;
        const char *action;
        std::string request;
        const char *status;  // nullptr: a CALLERROR
    } cases[] = {
        {"not an object", "ReserveNow", "[1,2]", nullptr},
        {"no idTag", "ReserveNow", R"({"connectorId":0,"expiryDate":")" + future + R"(","reservationId":1})", nullptr},
        {"no expiryDate", "ReserveNow", R"({"connectorId":0,"idTag":"T1","reservationId":1})", nullptr},
        {"connectorId as text", "ReserveNow",
         R"({"connectorId":"0","expiryDate":")" + future + R"(","idTag":"T1","reservationId":1})", nullptr},
        {"reservationId as text", "ReserveNow",
         R"({"connectorId":0,"expiryDate":")" + future + R"(","idTag":"T1","reservationId":"1"})", nullptr},
        {"idTag as number", "ReserveNow",
         R"({"connectorId":0,"expiryDate":")" + future + R"(","idTag":5,"reservationId":1})", nullptr},
        {"idTag of 21", "ReserveNow",
         R"({"connectorId":0,"expiryDate":")" + future + R"(","idTag":")" + tooLongTag + R"(","reservationId":1})",
         nullptr},
        {"huge connectorId", "ReserveNow",
         R"({"connectorId":123456789012,"expiryDate":")" + future + R"(","idTag":"T1","reservationId":1})", nullptr},
        {"expiryDate not a time", "ReserveNow",
         R"({"connectorId":0,"expiryDate":"soon","idTag":"T1","reservationId":1})", nullptr},
        {"expiryDate too long", "ReserveNow",
         R"({"connectorId":0,"expiryDate":"2030-01-01T00:00:00.00000000000000000Z","idTag":"T1","reservationId":1})",
         nullptr},
        {"connector 7", "ReserveNow",
         R"({"connectorId":7,"expiryDate":")" + future + R"(","idTag":"T1","reservationId":1})", "Rejected"},
        {"no reservationId to cancel", "CancelReservation", "{}", nullptr},
        {"cancel not an object", "CancelReservation", "\"x\"", nullptr},
        {"cancel with text", "CancelReservation", R"({"reservationId":""})", "Rejected"},
        {"cancel with an object", "CancelReservation", R"({"reservationId":{"a":1}})", "Rejected"},
    };
    int n = 0;
    // The rows run one after another against the same station with no restart between them, so a
    // request that brought it down would also leave the following rows unanswered.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No two requests share a message id: the 15 rows use bad-0 to bad-14.
        std::string id = "bad-" + std::to_string(n++);
        json answer = rawAnswer(id, c.action, c.request);
        // A failure ends the test here, because the checks below index into the answer as an
        // array.
        ASSERT_TRUE(answer.is_array()) << "no answer";
        // Element 2 differs by frame type: [3, id, payload] carries an object with a status, [4,
        // id, code, ...] carries the error code as a string. "connector 7" is well formed and
        // expects 3 with "Rejected", while "no idTag" expects 4 with "FormationViolation".
        if (c.status) {
            EXPECT_EQ(answer[0], 3) << answer.dump();
            EXPECT_EQ(answer[2].value("status", ""), c.status) << answer.dump();
        } else {
            EXPECT_EQ(answer[0], 4) << answer.dump();
            EXPECT_EQ(answer[2], "FormationViolation") << answer.dump();
        }
    }
    // startIdle() removed the database, so "<no store>" means that no row even caused the file to
    // be created; an existing but empty table would read "".
    EXPECT_EQ(storedRows(), "<no store>");

    // A good reservation still goes through, its idTag of 20 kept whole.
    EXPECT_EQ(reserve(0, 600, std::string(20, 'T'), 1), "Accepted");
    size_t cardFrom = present(std::string(20, 'T'));
    auto card = authorizationResponse(cardFrom, 10s);
    ASSERT_TRUE(card);
    EXPECT_EQ((*card)["status"], "Accepted");
    // The row is still there after the card was accepted, so authorization alone does not end a
    // reservation. A tag cut short on its way into the database would also show here.
    EXPECT_EQ(storedRows(), "0|" + std::string(20, 'T') + "|1");
}
