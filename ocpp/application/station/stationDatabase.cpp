/*
 * Wraps SQLite for the stores: opening with a chosen mode, running one parameterised statement,
 * and reading or logging columns. A caller opens a connection, passes it to runStatement and
 * closes it with sqlite3_close; statements are finalised inside runStatement on every path.
 */
#include "station/stationDatabase.h"

#include "logging.h"

namespace {
const int BUSY_WAIT_MILLISECONDS = 2000;
}

sqlite3 *openStationDatabase(const std::string &path, DatabaseOpenMode mode, const char *failureFormat)
{
    int flags = SQLITE_OPEN_READONLY;
    if (mode == DB_READ_WRITE)
        flags = SQLITE_OPEN_READWRITE;
    else if (mode == DB_READ_WRITE_CREATE)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

    sqlite3 *db = nullptr;
    // SQLite usually hands back a handle even when opening fails, so its error text is read first
    // and the handle then closed. It is null when memory ran out, and closing null does nothing.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, failureFormat, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Another connection's moment of writing is waited out, not taken for a
    // failure: a replayed row whose delete failed would be sent again later.
    sqlite3_busy_timeout(db, BUSY_WAIT_MILLISECONDS);
    return db;
}

BoundValue bindRowId(int rowId)
{
    return BoundValue{false, rowId, nullptr, 0};
}

BoundValue bindText(const std::string &text)
{
    // Holds a pointer into text, not a copy, so the string must outlive the runStatement call that
    // uses it.
    return BoundValue{true, 0, text.c_str(), static_cast<int>(text.size())};
}

BoundValue bindTextWithNul(const std::string &text)
{
    // "AB" is bound as three bytes. SQLite does not treat that as equal to the two-byte "AB", so
    // one store must use the same form for writing and lookup.
    return BoundValue{true, 0, text.c_str(), static_cast<int>(text.size()) + 1};
}

StatementResult runStatement(sqlite3 *db, const char *sql, const std::vector<BoundValue> &params,
                             const RowHandler &onRow, int *code)
{
    sqlite3_stmt *statement = nullptr;
    // Just the first statement in sql is compiled; the tail pointer is null, so anything after it
    // is dropped silently.
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        if (code)
            *code = rc;
        return STATEMENT_PREPARE_FAILED;
    }
    // A placeholder without a value stays NULL, while a value without a placeholder ends in
    // STATEMENT_BIND_FAILED.
    for (size_t i = 0; i < params.size(); i++) {
        const BoundValue &value = params[i];
        // SQLite numbers parameters from 1, the vector from 0.
        int index = static_cast<int>(i) + 1;
        rc = value.isText ? sqlite3_bind_text(statement, index, value.text, value.bytes, SQLITE_TRANSIENT)
                          : sqlite3_bind_int(statement, index, value.number);
        if (rc != SQLITE_OK) {
            if (code)
                *code = rc;
            sqlite3_finalize(statement);
            return STATEMENT_BIND_FAILED;
        }
    }
    // The row is valid only during onRow: the next step replaces it, so the handler must copy what
    // it keeps and must not finalise the statement.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (onRow)
            onRow(statement);
    }
    sqlite3_finalize(statement);
    // On success this is SQLITE_DONE, not SQLITE_OK, so callers should test the returned
    // StatementResult.
    if (code)
        *code = rc;
    return rc == SQLITE_DONE ? STATEMENT_DONE : STATEMENT_STEP_FAILED;
}

std::string columnText(sqlite3_stmt *statement, int column)
{
    const unsigned char *text = sqlite3_column_text(statement, column);
    return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

const char *columnName(sqlite3_stmt *statement, int column)
{
    const char *name = sqlite3_column_name(statement, column);
    return name ? name : "";
}

void logColumn(sqlite3_stmt *statement, int column)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\tColumn %s(%i): '%s'\n", columnName(statement, column), column,
                columnText(statement, column).c_str());
}

void logRowColumns(sqlite3_stmt *statement)
{
    int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; i++)
        logColumn(statement, i);
}
