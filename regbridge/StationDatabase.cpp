/*
 * Runs one SQL statement on a freshly opened read-only connection and passes its rows, as text
 * columns, to a callback. While the database is busy or locked the whole cycle of open, run and
 * close is repeated. The row readers turn the texts into numbers, strings or status codes and
 * write a field only when there is a value for it.
 */
#include "StationDatabase.h"

#include <sqlite3.h>
#include <thread>

#include "DecimalText.h"
#include "logging.h"

void DatabaseRow::readNumber(int index, int32_t &field) const
{
    if (const char *text = column(index))
        field = decimalText(text);
}

void DatabaseRow::readText(int index, std::string &field) const
{
    if (const char *text = column(index))
        field = text;
}

void DatabaseRow::readStatus(int index, const StatusTable &table, int32_t &field) const
{
    if (const char *text = column(index)) {
        if (auto value = table.lookup(text))
            field = *value;
    }
}

namespace {

int deliverRow(void *handler, int columnCount, char **values, char **)
{
    // The void pointer is the address of the std::function queryDatabase was given.
    const auto &onRow = *static_cast<const std::function<void(const DatabaseRow &)> *>(handler);
    onRow(DatabaseRow{columnCount, values});
    // Zero lets sqlite3_exec go on; any other value would abort the statement.
    return 0;
}

bool worthRetrying(int result)
{
    // The low byte of an extended code is its primary code: 517, SQLITE_BUSY_SNAPSHOT, gives 5,
    // SQLITE_BUSY.
    int primary = result & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}

bool queryDatabase(const std::string &path, const char *statement,
                   const std::function<void(const DatabaseRow &)> &onRow, const DatabaseRetry &retry)
{
    for (int attempt = 1;; ++attempt) {
        sqlite3 *database = nullptr;
        int result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (result != SQLITE_OK) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't open database: %s %s\n", path.c_str(), sqlite3_errmsg(database));
            // A failed open can still leave a handle to release.
            sqlite3_close(database);
            return false;
        }
        char *error = nullptr;
        result = sqlite3_exec(database, statement, deliverRow, const_cast<std::function<void(const DatabaseRow &)> *>(&onRow), &error);
        if (result == SQLITE_OK) {
            sqlite3_close(database);
            return true;
        }
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "sql exec error: %s\n", error ? error : sqlite3_errstr(result));
        sqlite3_free(error);
        sqlite3_close(database);
        // A new attempt runs the statement from its start, so onRow can see a row again. With 4
        // attempts there are at most 3 pauses.
        if (!worthRetrying(result) || attempt >= retry.attempts)
            return false;
        std::this_thread::sleep_for(retry.pause);
    }
}
