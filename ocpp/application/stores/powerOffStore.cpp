/*
 * Creates the tables of powerOff.db and rfid.db and empties the first on request. Creation can be
 * repeated, since IF NOT EXISTS leaves a present table alone.
 */
#include "stores/powerOffStore.h"

#include "stores/localStore.h"
#include "station/stationPaths.h"

static const char *const createPowerOffSql = "CREATE TABLE IF NOT EXISTS Offline(Value TEXT UNIQUE);";
static const char *const deletePowerOffSql = "DELETE FROM Offline";
static const char *const createRfidSql = "CREATE TABLE IF NOT EXISTS rfid(RFIDvalue TEXT UNIQUE);";

void createPowerOffTable()
{
    createStoreTable(holmakPath("powerOff.db"), createPowerOffSql, "Cannot open powerOff1 database: %s\n");
}

void deletePowerOffRecords()
{
    sqlite3 *db = openStationDatabase(holmakPath("powerOff.db"), DB_READ_WRITE_CREATE,
                                      "Cannot open powerOff1 database: %s\n");
    if (!db)
        return;
    // Passing false skips the VACUUM; a failed delete shows up in the log alone.
    clearStoreTable(db, deletePowerOffSql, false);
    sqlite3_close(db);
}

void createRfidTable()
{
    createStoreTable(holmakPath("rfid.db"), createRfidSql, "Cannot open rfid database: %s\n");
}
