/*
 * Keeps a set of idTags in a one-column SQLite table. Each operation opens its own connection and
 * closes it before returning, so no handle is shared between calls. createAuthorizationCacheTable
 * has to run first: opening creates a missing database file but not the table the other statements
 * need.
 */
#include "stores/authorizationCacheStore.h"

#include "stores/localStore.h"
#include "logging.h"
#include "station/stationPaths.h"

// idTags are stored and looked up with their terminating zero byte, as stores in the field hold them.
static const char *const createSql = "CREATE TABLE IF NOT EXISTS Cache(Value TEXT UNIQUE);";
// The column is UNIQUE, so adding a tag that is already cached fails in the step, is logged as an
// insert that did not return DONE, and leaves the existing row in place.
static const char *const insertSql = "INSERT INTO Cache VALUES(?);";
static const char *const selectSql = "SELECT * FROM Cache WHERE Value = (?)";
static const char *const deleteSql = "DELETE FROM Cache WHERE Value = (?)";
static const char *const clearSql = "DELETE FROM Cache";

static sqlite3 *openAuthorizationCache(const char *failureFormat)
{
    return openStationDatabase(holmakPath("authocache.db"), DB_READ_WRITE_CREATE, failureFormat);
}

void createAuthorizationCacheTable()
{
    createStoreTable(holmakPath("authocache.db"), createSql, "Cannot open autocache database: %s\n");
}

void insertAuthorizationCache(const std::string &idTag)
{
    sqlite3 *db = openAuthorizationCache("Cannot open autocache database: %s\n");
    if (!db)
        return;
    int code = 0;
    // The result tells which stage failed and code why; a missing table, for example, shows up as
    // a prepare failure. The error text has to be read before the connection is closed.
    StatementResult result = runStatement(db, insertSql, {bindTextWithNul(idTag)}, RowHandler(), &code);
    if (result == STATEMENT_PREPARE_FAILED || result == STATEMENT_BIND_FAILED)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error binding value in insert (%i): %s\n", code, sqlite3_errmsg(db));
    else if (result != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "insert statement didn't return DONE (%i): %s\n", code,
                    sqlite3_errmsg(db));
    sqlite3_close(db);
}

int lookupAuthorizationCache(const std::string &idTag)
{
    sqlite3 *db = openAuthorizationCache("Cannot open autocache1 database: %s\n");
    if (!db)
        return 0;
    // Set by the row handler, so it stays 0 when no row matches and when the select fails before a
    // row. With a failed open also giving 0, callers cannot tell an error from an unknown tag.
    int found = 0;
    StatementResult result = runStatement(db, selectSql, {bindTextWithNul(idTag)}, [&](sqlite3_stmt *statement) {
        found = 1;
        logRowColumns(statement);
    });
    if (result != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to select data12\n");
    sqlite3_close(db);
    printf("select finished\n");
    return found;
}

void deleteAuthorizationCacheEntry(const std::string &idTag)
{
    sqlite3 *db = openAuthorizationCache("Cannot open autocache1 database: %s\n");
    if (!db)
        return;
    // Binds the same bytes as the insert; without the zero byte no stored row would match.
    deleteStoreRows(db, deleteSql, bindTextWithNul(idTag));
    sqlite3_close(db);
}

bool clearAuthorizationCache()
{
    sqlite3 *db = openAuthorizationCache("Cannot open autocache1 database: %s\n");
    if (!db)
        return false;
    // Deletes the rows but keeps the table, so later inserts need no new create call.
    bool cleared = clearStoreTable(db, clearSql, false);
    sqlite3_close(db);
    return cleared;
}
