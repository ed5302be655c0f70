#pragma once

#include <QString>
#include <functional>
#include <sqlite3.h>

struct QueryResult
{
    bool opened = false;
    bool succeeded = false;
    QString error;  // SQLite's message when opening or the statement failed
};

// Opens the database read-only (a missing file must not be created empty), runs one
// fixed statement, hands every row to onRow and closes the database again.
QueryResult queryDatabase(const QString &path, const char *sql, const std::function<void(sqlite3_stmt *)> &onRow);

// The first column as UTF-8 text; isNull tells a NULL from an empty text.
QString columnText(sqlite3_stmt *row, int column, bool *isNull = nullptr);
