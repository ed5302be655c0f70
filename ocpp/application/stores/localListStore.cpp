/*
 * Answers whether one idTag is an accepted card in locallist.db. A lookup opens the database
 * read-only, runs one SELECT with the idTag bound to it, logs the outcome and closes the
 * connection again, so nothing is kept between calls. A database that does not open gives 0, the
 * same answer as an unknown card.
 */
#include "stores/localListStore.h"

#include "stores/localStore.h"
#include "logging.h"
#include "station/stationPaths.h"

// Cards reach us upper-cased while the service keeps them as the central
// system sent them, so the idTag is compared without regard to case.
static const char *const selectSql =
    "SELECT * FROM LocalList WHERE status = 'Accepted' AND idTag = (?) COLLATE NOCASE";

int lookupLocalList(const std::string &idTag)
{
    sqlite3 *db = openStationDatabase(holmakPath("locallist.db"), DB_READ_ONLY, "Cannot open locallist database: %s\n");
    if (!db)
        return 0;
    int found = 0;
    int code = 0;
    StatementResult result = runStatement(db, selectSql, {bindText(idTag)}, [&](sqlite3_stmt *statement) {
        // Not reset afterwards, so several matching rows still give 1.
        found = 1;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Found row\n");
        logRowColumns(statement);
    }, &code);
    if (result == STATEMENT_PREPARE_FAILED || result == STATEMENT_BIND_FAILED)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error binding value in select (%i): %s\n", code, sqlite3_errmsg(db));
    else if (result == STATEMENT_DONE)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "RFID SELECT completed\n");
    else
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RFID SELECT statement didn't return DONE (%i): %s\n", code,
                    sqlite3_errmsg(db));
    sqlite3_close(db);
    return found;
}
