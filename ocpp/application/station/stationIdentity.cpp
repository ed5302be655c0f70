/*
 * Loads station facts from three databases opened read-only. Each public reader passes its path,
 * query and row callback to readIdentityTable, which opens, runs sqlite3_exec and closes. Two
 * callbacks store texts in stationIdentity under its lock; the third hands a number to
 * setLockableCable. Callbacks run once per row, so with several rows the last one wins.
 */
#include "station/stationIdentity.h"

#include <cstdio>
#include <cstdlib>

#include "config/configStore.h"
#include "logging.h"
#include "station/stationDatabase.h"
#include "station/stationPaths.h"

StationIdentity stationIdentity;

static const size_t modelCapacity = 51;
static const size_t vendorCapacity = 23;

// Zero-based positions in the SELECT * result, so they depend on the column order of tables owned
// by others; a column inserted before one of them shifts it.
static const int lockableCableColumn = 24;
static const int hmiVersionColumn = 1;
static const int modelColumn = 1;
static const int vendorColumn = 4;

static const char *const chargePointsSql = "SELECT * FROM chargePoints";
static const char *const deviceInfoSql = "SELECT * FROM deviceInfo";
static const char *const deviceDetailsSql = "SELECT * FROM deviceDetails";

// The signature sqlite3_exec expects. A callback returning non-zero would abort the query and make
// it count as failed.
typedef int (*RowCallback)(void *, int, char **, char **);

static std::string valueAt(char **values, int column)
{
    // SQL NULL arrives as a null pointer, from which a std::string must not be built. The caller
    // checks column against the column count first.
    return values[column] ? values[column] : "";
}

static void printRow(int columns, char **values, char **names)
{
    printf("outside for : %d", columns);
    for (int i = 0; i < columns; i++)
        printf("%s = %s\n", names[i], values[i] ? values[i] : "NULL");
}

static int chargePointsRow(void *, int columns, char **values, char **names)
{
    printRow(columns, values, names);
    // Index 24 needs at least 25 columns; a narrower row leaves the setting as it is and is not
    // reported as a failure.
    if (columns <= lockableCableColumn)
        return 0;
    int lockable = static_cast<int>(strtol(valueAt(values, lockableCableColumn).c_str(), nullptr, 10));
    printf("lockableCableValue : %d\n", lockable);
    setLockableCable(lockable);
    return 0;
}

static int deviceInfoRow(void *, int columns, char **values, char **names)
{
    printRow(columns, values, names);
    if (columns <= hmiVersionColumn)
        return 0;
    std::lock_guard<std::mutex> guard(stationIdentity.lock);
    stationIdentity.projectVersion = valueAt(values, hmiVersionColumn);
    return 0;
}

static int deviceDetailsRow(void *, int columns, char **values, char **names)
{
    printRow(columns, values, names);
    // Held to the end of the function because the prints below read the same fields.
    std::lock_guard<std::mutex> guard(stationIdentity.lock);
    // Each column is checked on its own: a row of three columns updates the model (1) but leaves
    // the vendor (4) alone.
    if (columns > modelColumn)
        stationIdentity.modelInfo = valueAt(values, modelColumn).substr(0, modelCapacity);
    if (columns > vendorColumn)
        stationIdentity.vendorInfo = valueAt(values, vendorColumn).substr(0, vendorCapacity);
    printf("outside for modelInfo: %s\n", stationIdentity.modelInfo.c_str());
    printf("outside for vendorInfo: %s\n", stationIdentity.vendorInfo.c_str());
    return 0;
}

static int readIdentityTable(const std::string &path, const char *sql, RowCallback onRow, const char *openFailure,
                             const char *selectFailure)
{
    sqlite3 *db = openStationDatabase(path, DB_READ_ONLY, openFailure);
    // The open failure is already logged and its handle closed, so nothing is left to release.
    if (!db)
        return 1;
    char *error = nullptr;
    // An empty table is a success: the callback never runs, the earlier values stay and 0 is
    // returned.
    int rc = sqlite3_exec(db, sql, onRow, nullptr, &error);
    if (rc != SQLITE_OK) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s", selectFailure);
        // Must come before the close, since sqlite3_errmsg reads from the connection. The error
        // text belongs to SQLite and is released with sqlite3_free.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SQL error: %s\n", error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    sqlite3_close(db);
    return 0;
}

int readChargePointsTable()
{
    return readIdentityTable(holmakPath("agent.db"), chargePointsSql, chargePointsRow,
                             "Cannot open agent1 database: %s\n", "Failed to select data3\n");
}

int readSystemVersion()
{
    return readIdentityTable(systemPath("system.db"), deviceInfoSql, deviceInfoRow,
                             "Cannot open system database: %s\n", "Failed to select data4\n");
}

int readFactoryDeviceDetails()
{
    return readIdentityTable(dataPartitionPath("mfgstore.db"), deviceDetailsSql, deviceDetailsRow,
                             "Cannot open mfgstore database: %s\n", "Failed to select data6\n");
}
