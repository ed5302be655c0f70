/*
 * Runs one query and hands its first column on, row by row, turning to the second database only
 * after a failed open or read. A query that succeeds without rows never calls onValue, so callers
 * set their default beforehand.
 */
#include "settingreader.h"

#include "database.h"
#include "logging.h"

static bool readFrom(const QString &path, const char *sql, const std::function<void(const QString *)> &onValue)
{
    const QueryResult result = queryDatabase(path, sql, [&](sqlite3_stmt *row) {
        bool isNull = true;
        const QString text = columnText(row, 0, &isNull);
        // The pointer refers to a local string, so onValue must copy what it keeps.
        onValue(isNull ? nullptr : &text);
    });
    if (!result.opened) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't open database: %s %s\n", qUtf8Printable(path), qUtf8Printable(result.error));
        return false;
    }
    if (!result.succeeded) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't read database: %s %s\n", qUtf8Printable(path), qUtf8Printable(result.error));
        return false;
    }
    return true;
}

void readSetting(const QString &primary, const QString &fallback, const char *sql,
                 const std::function<void(const QString *)> &onValue)
{
    if (readFrom(primary, sql, onValue))
        return;
    if (!readFrom(fallback, sql, onValue))
        onValue(nullptr);
}
