/*
 * Runs one statement against a station database, opening a connection for the call and closing it
 * before returning. Reads hand their rows to a caller's handler and writes bind a single text;
 * both reduce the outcome to 0 or 1 and share one failure log.
 */
#include "config/settingsReader.h"

#include "logging.h"
#include "station/stationPaths.h"

std::string webconfigPath()
{
    return holmakPath("webconfig.db");
}

static void logStatementFailure(sqlite3 *db, StatementResult result, int code, const char *failure)
{
    // These failures are logged with their code; the caller's own message is kept for the other
    // results.
    if (result == STATEMENT_PREPARE_FAILED || result == STATEMENT_BIND_FAILED) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error binding value in select (%i): %s\n", code, sqlite3_errmsg(db));
        return;
    }
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s", failure);
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "SQL error: %s\n", sqlite3_errmsg(db));
}

int readSettingsRow(const std::string &path, DatabaseOpenMode mode, const char *sql, int rowId,
                    const char *openFailure, const char *selectFailure, const RowHandler &onRow)
{
    sqlite3 *db = openStationDatabase(path, mode, openFailure);
    if (!db)
        return 1;
    int code = 0;
    // The handler may already have taken rows when a later step fails, so a result of 1 does not
    // mean that nothing was read.
    StatementResult result = runStatement(db, sql, {bindRowId(rowId)}, [&](sqlite3_stmt *statement) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Found row\n");
        onRow(statement);
    }, &code);
    // Logged before the close, because sqlite3_errmsg needs the open connection.
    if (result != STATEMENT_DONE)
        logStatementFailure(db, result, code, selectFailure);
    sqlite3_close(db);
    return result == STATEMENT_DONE ? 0 : 1;
}

int writeSettingsValue(const std::string &path, const char *sql, const std::string &value, const char *openFailure,
                       const char *writeFailure)
{
    sqlite3 *db = openStationDatabase(path, DB_READ_WRITE, openFailure);
    if (!db)
        return 1;
    int code = 0;
    // The row handler is empty because an UPDATE yields no rows; one that matches no row still
    // ends cleanly and returns 0.
    StatementResult result = runStatement(db, sql, {bindText(value)}, RowHandler(), &code);
    if (result != STATEMENT_DONE)
        logStatementFailure(db, result, code, writeFailure);
    sqlite3_close(db);
    return result == STATEMENT_DONE ? 0 : 1;
}
