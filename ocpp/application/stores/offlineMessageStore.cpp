/*
 * Stores OCPP-J frames in cache.db and hands them back by row id for the replay. An insert moves
 * the last row id in offlineQueueState and saves it through writeCacheSize; reading and deleting
 * work on one given row. alignOfflineCursorWithStore brings the saved position back in line when
 * it does not fit the table. Connections are opened for one operation and closed before it
 * returns.
 */
#include "stores/offlineMessageStore.h"

#include "stateFiles/cacheSizeFile.h"
#include "stores/localStore.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "station/stationPaths.h"

// Frames are stored with their terminating zero byte, as stores in the field hold them.
static const char *const createSql = "CREATE TABLE IF NOT EXISTS Cache(Value TEXT UNIQUE);";
static const char *const insertSql = "INSERT INTO Cache VALUES(?);";
static const char *const selectSql = "SELECT * FROM Cache WHERE rowid = ?";
static const char *const deleteSql = "DELETE FROM Cache WHERE rowid = ?";
static const char *const rangeSql = "SELECT min(rowid), max(rowid) FROM Cache";

static std::string cachePath()
{
    return holmakPath("cache.db");
}

void createOfflineMessageTable()
{
    createStoreTable(cachePath(), createSql, "Cannot open cache database: %s\n");
}

int insertOfflineMessage(const std::string &frame)
{
    sqlite3 *db = openStationDatabase(cachePath(), DB_READ_WRITE_CREATE, "Cannot open cache database: %s\n");
    if (!db)
        return 0;
    int code = 0;
    // Value is UNIQUE, so a frame identical to one still stored fails at this step: the result is
    // not DONE, rowId stays 0 and the queue state is left alone.
    StatementResult result = runStatement(db, insertSql, {bindTextWithNul(frame)}, RowHandler(), &code);
    if (result == STATEMENT_PREPARE_FAILED || result == STATEMENT_BIND_FAILED) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Error binding value in insert (%i): %s\n", code, sqlite3_errmsg(db));
        sqlite3_close(db);
        return 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Successfully bound string for insert: '%s'\n", frame.c_str());
    int rowId = 0;
    if (result == STATEMENT_DONE) {
        rowId = static_cast<int>(sqlite3_last_insert_rowid(db));
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "INSERT completed\n");
        printf("row id was %d\n", rowId);
    } else {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "insert statement didn't return DONE (%i): %s\n", code,
                    sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    // The queue state moves after a real insert only, so a failed one cannot point the replay at a
    // row that does not exist.
    if (rowId > 0) {
        offlineQueueState.cache_empty_flag = 0;
        offlineQueueState.cache_last_row_id = rowId;
        writeCacheSize(rowId, offlineQueueState.cache_row_number);
    }
    return rowId;
}

int readOfflineMessage(int rowId, std::string &frame)
{
    // Cleared first, so the caller gets an empty frame when the open fails or the row is missing.
    frame.clear();
    sqlite3 *db = openStationDatabase(cachePath(), DB_READ_WRITE_CREATE, "Cannot open cache1 database: %s\n");
    if (!db)
        return 0;
    int found = 0;
    StatementResult result = runStatement(db, selectSql, {bindRowId(rowId)}, [&](sqlite3_stmt *statement) {
        found = 1;
        logRowColumns(statement);
        frame = columnText(statement, 0);
    });
    if (result != STATEMENT_DONE)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Failed to select data9\n");
    sqlite3_close(db);
    if (found)
        offlineQueueState.replayIdle = 0;
    return found;
}

void deleteOfflineMessage(int rowId)
{
    sqlite3 *db = openStationDatabase(cachePath(), DB_READ_WRITE_CREATE, "Cannot open cache1 database: %s\n");
    if (!db)
        return;
    deleteStoreRows(db, deleteSql, bindRowId(rowId));
    sqlite3_close(db);
}

void alignOfflineCursorWithStore()
{
    sqlite3 *db = openStationDatabase(cachePath(), DB_READ_WRITE_CREATE, "Cannot open cache database: %s\n");
    if (!db)
        return;
    int first = 0, last = 0;
    runStatement(db, rangeSql, {}, [&](sqlite3_stmt *statement) {
        // min and max over an empty table still give one row, holding NULLs, which
        // sqlite3_column_int turns into 0.
        first = sqlite3_column_int(statement, 0);
        last = sqlite3_column_int(statement, 1);
    });
    sqlite3_close(db);
    OfflineQueueState &q = offlineQueueState;
    int row = q.cache_row_number;
    // Rows are numbered from 1, so a last of 0 means an empty table and the cursor goes to 1. With
    // rows 4 to 9, a cursor of 6 stays, while 2 or 12 goes to 4, the oldest stored row.
    int wantedRow = last == 0 ? 1 : (row < first || row > last ? first : row);
    if (wantedRow == row && last == q.cache_last_row_id)
        return;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING,
                "CacheSizeFile.json (row %d of %d) does not match the stored rows %d to %d; replay from row %d\n", row,
                q.cache_last_row_id.load(), first, last, wantedRow);
    q.cache_row_number = wantedRow;
    q.cache_last_row_id = last;
    writeCacheSize(last, wantedRow);
}
