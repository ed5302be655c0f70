/*
 * Prepares local storage and configuration at start-up: tables and state files, the source of the
 * central system's address, and two database rows. The two waits block their thread until the row
 * can be read, with no limit on the tries.
 */
#include "startup/configStartup.h"

#include "stores/authorizationCacheStore.h"
#include "stateFiles/cacheSizeFile.h"
#include "config/centralSystemEndpoint.h"
#include "config/configLoader.h"
#include "stateFiles/connectionUrlFile.h"
#include "config/ocppMode.h"
#include "config/ocppSettings.h"
#include "stores/offlineMessageStore.h"
#include "stores/powerOffStore.h"
#include "station/seams.h"
#include "station/stationIdentity.h"
#include "stateFiles/workingDayFile.h"

static const unsigned chargePointsRetrySeconds = 5;
static const unsigned chargeStationRetrySeconds = 2;

void openLocalStoresAndFiles()
{
    readCurrentWorkingDay();
    readCacheSize();
    createPowerOffTable();
    createOfflineMessageTable();
    // Runs after createOfflineMessageTable, since the cursor is aligned with that table's
    // contents.
    alignOfflineCursorWithStore();
    createAuthorizationCacheTable();
    createRfidTable();
}

void readCentralSystemAddress()
{
    // With OCPP not enabled neither source is read and the endpoint stays as it is.
    if (ocpp_enabled_flag != 1)
        return;
    // The file takes precedence; the stored settings are read only when it does not exist.
    if (isConnectionUrlFileExist()) {
        readConnectionUrlFile();
        // Also for an empty file: after three failed sessions the watch removes it.
        centralSystemEndpoint.urlFromFile = 1;
    } else
        readOcppSettings(1);
}

void waitForChargePointsRow()
{
    while (readChargePointsTable() != 0)
        sleepSeconds(chargePointsRetrySeconds);
}

void waitForChargeStationRow()
{
    while (readChargeStation(1) != 0)
        sleepSeconds(chargeStationRetrySeconds);
}
