/*
 * Carries the create, delete and clear steps that the SQLite stores share. They run through
 * runStatement and log their failures; clearStoreTable alone also tells its caller.
 * createStoreTable opens and closes its own connection, while the delete and clear functions work
 * on one that the caller opened and must close.
 */
#include "stores/localStore.h"

#include "logging.h"

static const char *const vacuumSql = "VACUUM";

// A DELETE can leave freed pages inside the file; VACUUM rewrites it without them. SQLite refuses
// this inside a transaction, so callers must not have one open.
static void vacuumStore(sqlite3 *db)
{
    if (runStatement(db, vacuumSql, {}, RowHandler()) == STATEMENT_DONE)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "VACUUM completed\n");
    else
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "VACUUM statement didn't return DONE (%i): %s\n", sqlite3_errcode(db),
                    sqlite3_errmsg(db));
}

void createStoreTable(const std::string &path, const char *createSql, const char *openFailureFormat)
{
    sqlite3 *db = openStationDatabase(path, DB_READ_WRITE_CREATE, openFailureFormat);
    if (!db)
        return;
    if (runStatement(db, createSql, {}, RowHandler()) != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to execute statement: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

void deleteStoreRows(sqlite3 *db, const char *sql, const BoundValue &value)
{
    int code = 0;
    StatementResult result = runStatement(db, sql, {value}, RowHandler(), &code);
    // Without a prepared and bound statement nothing was deleted, so the function leaves before
    // the VACUUM.
    if (result == STATEMENT_PREPARE_FAILED || result == STATEMENT_BIND_FAILED) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error binding value in delete (%i): %s\n", code, sqlite3_errmsg(db));
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Successfully deleted\n");
    if (result == STATEMENT_DONE)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "DELETE completed\n");
    else
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "delete statement didn't return DONE (%i): %s\n", code, sqlite3_errmsg(db));
    vacuumStore(db);
}

bool clearStoreTable(sqlite3 *db, const char *sql, bool compact)
{
    if (runStatement(db, sql, {}, RowHandler()) != STATEMENT_DONE) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to execute statement: %s\n", sqlite3_errmsg(db));
        return false;
    }
    // A failed VACUUM is logged but does not change the result, since the rows are gone by then.
    if (compact)
        vacuumStore(db);
    return true;
}
