#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "StatusTables.h"

// One result row as sqlite3_exec hands it over: a NULL column is nullptr.
struct DatabaseRow {
    int columnCount;
    char **values;

    const char *column(int index) const { return index < columnCount ? values[index] : nullptr; }
    // Each leaves the field as it is when the column is NULL.
    void readNumber(int index, int32_t &field) const;
    void readText(int index, std::string &field) const;
    // Also unchanged when the text is not in the table.
    void readStatus(int index, const StatusTable &table, int32_t &field) const;
};

struct DatabaseRetry {
    int attempts = 4;
    std::chrono::milliseconds pause{1000};
};

// Opens the database read-only, runs one statement with a callback per row
// and closes it again. Only a busy or locked database is tried again, a
// bounded number of times; any other failure is logged and the caller keeps
// its values. Answers whether the statement ran to its end.
bool queryDatabase(const std::string &path, const char *statement,
                   const std::function<void(const DatabaseRow &)> &onRow, const DatabaseRetry &retry);
