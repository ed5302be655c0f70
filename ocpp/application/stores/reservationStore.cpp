/*
 * Saves a reservation in reservation.db and loads it back into reservationState. insertReservation
 * writes the four values as text, readReservation copies one row into the shared record under
 * stateLock, and deleteReservations empties the table. An old row has to be deleted before another
 * can go in for the same connector.
 */
#include "stores/reservationStore.h"

#include <cstdlib>
#include <sys/stat.h>

#include "stores/localStore.h"
#include "logging.h"
#include "records/records.h"
#include "station/stationPaths.h"

// UNIQUE on each column rejects a second row that repeats any one value, for example the same
// connectorId with a new idTag.
static const char *const createSql = "CREATE TABLE IF NOT EXISTS reservation(connectorId TEXT UNIQUE,expiryDate TEXT "
                                     "UNIQUE,idTag TEXT UNIQUE,reservationId TEXT UNIQUE);";
static const char *const insertSql =
    "INSERT INTO reservation(connectorId,expiryDate,idTag,reservationId) VALUES(?,?,?,?);";
static const char *const selectSql = "SELECT * FROM reservation WHERE rowid = ?";
static const char *const deleteSql = "DELETE FROM reservation ";

static const size_t reservationIdCapacity = 15;

static std::string reservationPath()
{
    return holmakPath("reservation.db");
}

void createReservationTable()
{
    createStoreTable(reservationPath(), createSql, "Cannot open reservation database: %s\n");
}

void insertReservation(const std::string &connectorId, const std::string &expiryDate, const std::string &idTag,
                       const std::string &reservationId)
{
    sqlite3 *db = openStationDatabase(reservationPath(), DB_READ_WRITE_CREATE, "Cannot open reservation1 database: %s\n");
    if (!db)
        return;
    // In an empty table SQLite gives the new row the id 1, which is the row that gets read back.
    StatementResult result = runStatement(
        db, insertSql, {bindText(connectorId), bindText(expiryDate), bindText(idTag), bindText(reservationId)},
        logRowColumns);
    if (result != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to select data18\n");
    sqlite3_close(db);
}

// Tests for the file, not for a row: the answer stays true after deleteReservations, which empties
// the table but leaves the file.
bool isReservationDatabaseExist()
{
    struct stat info;
    bool exists = stat(reservationPath().c_str(), &info) == 0;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, exists ? "reservation database exist\n" : "reservation database not exist\n");
    return exists;
}

void readReservation(int rowId)
{
    // Reading never creates the store: its existence says a reservation was made.
    sqlite3 *db = openStationDatabase(reservationPath(), DB_READ_WRITE, "Cannot open reservation2 database: %s\n");
    if (!db)
        return;
    // When the row is missing the handler does not run and reservationState keeps its former
    // values; that still ends in DONE and logs no failure.
    StatementResult result = runStatement(db, selectSql, {bindRowId(rowId)}, [](sqlite3_stmt *statement) {
        logRowColumns(statement);
        std::lock_guard<std::mutex> guard(stateLock);
        int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; i++) {
            // Matching by name keeps the copy independent of the column order that SELECT * gives.
            std::string name = columnName(statement, i);
            std::string value = columnText(statement, i);
            if (name == "connectorId") {
                // The station has one connector, whatever was stored.
                copyText(reservationState.reservationConnectorText, "1");
            } else if (name == "expiryDate") {
                copyText(reservationState.expiryDate, value.c_str());
            } else if (name == "idTag") {
                copyText(reservationState.reservationIdTagText, value.c_str());
                copyText(reservationState.reservationIdTag, value.c_str());
                toUpperInPlace(reservationState.reservationIdTag);
            } else if (name == "reservationId") {
                // The text is cut to 15 bytes, while the number below is parsed from the whole
                // value: "42" gives 42, and text without a leading number gives 0.
                copyText(reservationState.reservationIdText, value.substr(0, reservationIdCapacity).c_str());
                reservationState.reservationId = static_cast<int32_t>(strtol(value.c_str(), nullptr, 10));
            }
        }
    });
    if (result != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to select data20\n");
    sqlite3_close(db);
}

void deleteReservations()
{
    sqlite3 *db = openStationDatabase(reservationPath(), DB_READ_WRITE, "Cannot open reservation2 database: %s\n");
    if (!db)
        return;
    clearStoreTable(db, deleteSql, true);
    sqlite3_close(db);
}
