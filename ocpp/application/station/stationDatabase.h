#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

// How a database is opened. Other services' databases are never created by
// us: an empty file made here would be trusted as their settings.
enum DatabaseOpenMode {
    DB_READ_ONLY,       // agent.db, system.db, mfgstore.db, locallist.db
    DB_READ_WRITE,      // webconfig.db: must already exist
    DB_READ_WRITE_CREATE // our own stores
};

// Opens path; on failure logs failureFormat (one %s: SQLite's error text)
// and returns nullptr.
sqlite3 *openStationDatabase(const std::string &path, DatabaseOpenMode mode, const char *failureFormat);

// One bound parameter of a statement.
struct BoundValue {
    bool isText;
    int number;
    const char *text;
    int bytes;
};
BoundValue bindRowId(int rowId);
BoundValue bindText(const std::string &text);        // the characters only
BoundValue bindTextWithNul(const std::string &text); // with the terminating zero byte, as the cache stores keep it

enum StatementResult {
    STATEMENT_DONE = 0,
    STATEMENT_PREPARE_FAILED,
    STATEMENT_BIND_FAILED,
    STATEMENT_STEP_FAILED
};

typedef std::function<void(sqlite3_stmt *)> RowHandler;

// Prepares sql, binds params in order, steps through every row (onRow may be
// empty) and finalises. The SQLite result code of the failing call is left
// in *code when code is not null.
StatementResult runStatement(sqlite3 *db, const char *sql, const std::vector<BoundValue> &params,
                             const RowHandler &onRow, int *code = nullptr);

// Column text up to its first zero byte; NULL gives the empty text.
std::string columnText(sqlite3_stmt *statement, int column);
const char *columnName(sqlite3_stmt *statement, int column);
// Logs one column, or every column of the row, as "\tColumn name(index): 'value'".
void logColumn(sqlite3_stmt *statement, int column);
void logRowColumns(sqlite3_stmt *statement);

