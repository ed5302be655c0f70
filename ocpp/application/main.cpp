/*
 * Brings the station process up in one fixed sequence: logging and the bus, then stored state and
 * configuration, then the worker threads. After that it waits for the station's data to arrive,
 * connects the layers and starts the WebSocket session. A failed bus connection is the one failure
 * that main itself turns into an exit.
 */
#include "certificates/signingRequest.h"
#include "stateFiles/availabilityFile.h"
#include "bus/busOutbound.h"
#include "config/configLoader.h"
#include "connectorGroup/connectorGroupRole.h"
#include "startup/configStartup.h"
#include "startup/layerHooks.h"
#include "startup/connectionWatch.h"
#include "stateFiles/currentLimitFile.h"
#include "stateFiles/diagnosticsFiles.h"
#include "supervision/heartbeatMeterTick.h"
#include "logging.h"
#include "link/messageSender.h"
#include "config/ocppMode.h"
#include "stateFiles/offlineStartTxnIdFile.h"
#include "startup/startup.h"
#include "station/stationIdentity.h"
#include "supervision/supervisor.h"

#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    printBanner();
    logInit("/var/log/ocpp", 5);
    turnOnNetworkTime();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "main in basi\n\n\n\n");
    if (!connectBus()) {
        logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "bus connection failed, stopping\n");
        return EXIT_FAILURE;
    }
    startBusThreads();
    // Restores the id of a transaction started offline before the supervisor and sender threads
    // start, so they don't begin with an unset id.
    if (isOfflineStartTxnIdFileExist())
        readOfflineStartTxnId();
    waitForWebconfigDb();
    readOcppModeOnce();
    printf("2");
    readOcppConfigurations(1);
    readFactoryDeviceDetails();
    printf("3");
    openLocalStoresAndFiles();
    readSystemVersion();
    std::string projectVersion;
    {
        // The lock is held for the copy only; the message below prints from the local string.
        std::lock_guard<std::mutex> guard(stationIdentity.lock);
        projectVersion = stationIdentity.projectVersion;
    }
    printStartupMessage(projectVersion.c_str());
    readConsoleParameters();
    configureMasterSlaveRole();
    startHeartbeatMeterTickThread();
    startSupervisorThread();
    startMessageSenderThread();
    // Detached, so no handle is kept and main never joins it.
    std::thread(sendCsrToCsThread).detach();
    printf("5");
    readCentralSystemAddress();
    if (ocpp_enabled_flag != 1)
        printf("ocpp disabled %d.............................\n", ocpp_enabled_flag.load());
    removeDiagnosticsFiles();
    uart_message(BUS_GENERAL_STATUS, 0);
    printf("6");
    printf("master %d, slave %d\n", connectorGroupRole.master, connectorGroupRole.slave);
    waitForStationStatus();
    waitForCellular();
    waitForSerialNumber();
    waitForBoardVersion();
    waitForOcppMode();
    // Read again because the first read came before the waits above, and the address may have
    // arrived during them.
    readCentralSystemAddress();
    waitForChargePointsRow();
    readOcppConfigurations(1);
    waitForChargeStationRow();
    sendStartupCommands();
    readGeneralSettings(1);
    // Comes before the session thread starts, so the session finds the layers already connected.
    connectLayers();
    startWebSocketSessionThread();
    readCurrentLimit();
    watchConnection();
}
