/*
 * Prepares the local stores, settles where the central system address comes from, and blocks the
 * calling thread until required station rows can be read. The address step does nothing unless
 * ocpp_enabled_flag is already 1, so the authorisation mode must be read before it. The two waits
 * have no limit on their tries.
 */
#include "configStartup.h"

#include "authorizationCacheStore.h"
#include "cacheSizeFile.h"
#include "centralSystemEndpoint.h"
#include "configLoader.h"
#include "connectionUrlFile.h"
#include "ocppMode.h"
#include "ocppSettings.h"
#include "offlineMessageStore.h"
#include "powerOffStore.h"
#include "seams.h"
#include "stationIdentity.h"
#include "workingDayFile.h"

static const unsigned chargePointsRetrySeconds = 5;
static const unsigned chargeStationRetrySeconds = 2;

void openLocalStoresAndFiles()
{
    readCurrentWorkingDay();
    readCacheSize();
    createPowerOffTable();
    createOfflineMessageTable();
    createAuthorizationCacheTable();
    createRfidTable();
}

void readCentralSystemAddress()
{
    if (ocpp_enabled_flag != 1)
        return;
    // The override file takes precedence: while it exists, the database settings are not read
    // here.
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
