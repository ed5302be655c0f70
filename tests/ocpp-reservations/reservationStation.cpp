/*
 * Brings a station to a known idle state, sends it reservation requests and reads back what it
 * told the agent and what it stored. Starting and restarting both end by waiting for the report of
 * connector 1, since a reservation sent earlier could meet a connector whose pilot state is still
 * unknown. The requests go through one private helper that numbers them and reduces the answer to
 * its status. The database is read directly from its file, separately from the running program.
 */
#include "reservationStation.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "frame.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;
const auto bootTimeout = 40s;
const char *const reservationDb = "/var/lib/holmak/reservation.db";
}  // namespace

void ReservationStation::startIdle(const std::string &availability)
{
    // Removed before the program starts, so that storedRows() gives "<no store>" until a
    // reservation creates the file again.
    std::remove(reservationDb);
    // The stream is a temporary that closes at the end of the statement, so the file is completely
    // written before startOnline() runs.
    std::ofstream("/var/lib/holmak/changeAvailabiltyFile.json") << "{\"Availability\":\"" << availability << "\"}";
    startOnline();
    station.agent.setPilotState(0);
    waitForIdleReport(0);
}

void ReservationStation::restart()
{
    station.program.stop();
    size_t from = mark();
    // The station status comes late, so the board's pilot state is known
    // before the boot's answer re-applies a stored reservation.
    station.agent.setAnswer("GeneralStatus", {true, 2000ms});
    // Taken before the start, so the wait below cannot miss an early request or accept one from
    // the previous run.
    size_t agentFrom = station.agent.frameCount();
    station.startProgram();
    // The request shows that the program is up and listening to the agent. Its answer is held back
    // for 2000 ms, and the pilot state is sent within that time.
    ASSERT_TRUE(station.waitForSent("GeneralStatus", bootTimeout, agentFrom));
    station.agent.setPilotState(0);
    ASSERT_TRUE(central.waitForCall("BootNotification", bootTimeout, from)) << "no boot after the restart";
    station.agent.setAnswer("GeneralStatus", {});
    waitForIdleReport(from);
}

void ReservationStation::waitForIdleReport(size_t from)
{
    // The connector's own report says the pilot state is known.
    auto report = central.waitFor(
        [](const json &r) {
            return r.value("event", "") == "call" && r.value("method", "") == "StatusNotification" &&
                   r["params"].value("connectorId", -1) == 1;
        },
        answerTimeout, from);
    ASSERT_TRUE(report) << "the connector was not reported";
}

std::string ReservationStation::expiryIn(long seconds)
{
    // Negative seconds give a time in the past, which is how an expired reservation is made: -60
    // is one minute ago.
    time_t at = time(nullptr) + seconds;
    struct tm local;
    localtime_r(&at, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &local);
    return text;
}

std::string ReservationStation::answer(const std::string &action, const json &params)
{
    // One counter serves both actions, so the ids run like ReserveNow-0, CancelReservation-1. The
    // test framework builds a new fixture for each test, so they start at 0 again.
    json result = TransactionStation::answer(action, params, action + "-" + std::to_string(calls_++));
    // value() throws on anything but an object, so a missing result has to be caught first.
    return result.is_object() ? result.value("status", "") : "";
}

std::string ReservationStation::reserve(int connectorId, long seconds, const std::string &idTag, int reservationId)
{
    return answer("ReserveNow", {{"connectorId", connectorId}, {"expiryDate", expiryIn(seconds)}, {"idTag", idTag},
                                 {"reservationId", reservationId}});
}

std::string ReservationStation::cancel(int reservationId)
{
    return answer("CancelReservation", {{"reservationId", reservationId}});
}

std::vector<json> ReservationStation::busMessages(const std::string &type, size_t from) const
{
    std::vector<json> found;
    std::vector<standins::Frame> frames = station.agent.frames();
    for (size_t i = from; i < frames.size(); i++)
        if (standins::receivedFrom("OCPP1.6", type)(frames[i]))
            found.push_back(json::parse(frames[i].body, nullptr, false));
    return found;
}

std::string ReservationStation::storedRows()
{
    sqlite3 *db = nullptr;
    // Opened read-only, so looking for the database never creates it.
    if (sqlite3_open_v2(reservationDb, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that must be closed; closing a null one does
        // nothing.
        sqlite3_close(db);
        return "<no store>";
    }
    std::string rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT connectorId||'|'||idTag||'|'||reservationId FROM reservation ORDER BY rowid",
                           -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 0);
            // Joining columns with || gives NULL as soon as one of them is NULL, and the text
            // pointer is then null too.
            rows += (rows.empty() ? "" : ";") + std::string(text ? reinterpret_cast<const char *>(text) : "");
        }
    }
    // Finalized before the close, because sqlite3_close refuses to close a connection that still
    // has an open statement. After a failed prepare the statement is null and this does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}
