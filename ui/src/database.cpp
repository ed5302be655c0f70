/*
 * Runs one SQL statement per call on an SQLite file opened for reading, and reports a failed open
 * apart from a failed statement.
 */
#include "database.h"

QueryResult queryDatabase(const QString &path, const char *sql, const std::function<void(sqlite3_stmt *)> &onRow)
{
    QueryResult result;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        result.error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open can still leave a handle that has to be closed; closing a null one does
        // nothing.
        sqlite3_close(db);
        return result;
    }
    result.opened = true;
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            onRow(statement);
    }
    // A failed prepare ends in the else as well. Rows read before a failing step have already gone
    // to onRow.
    if (rc == SQLITE_DONE)
        result.succeeded = true;
    else
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

QString columnText(sqlite3_stmt *row, int column, bool *isNull)
{
    const unsigned char *text = sqlite3_column_text(row, column);
    if (isNull)
        *isNull = (text == nullptr);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}
