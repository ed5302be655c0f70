#include "busOutbound.h"
#include "logging.h"
#include "ocppMode.h"
#include "startup.h"

#include <cstdio>
#include <cstdlib>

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
    waitForWebconfigDb();
    readOcppModeOnce();
    printf("2");
    printf("3");
    printStartupMessage("");
    printf("5");
    if (ocpp_enabled_flag != 1)
        printf("ocpp disabled %d.............................\n", ocpp_enabled_flag.load());
    uart_message(BUS_GENERAL_STATUS, 0);
    printf("6");
    waitForStationStatus();
    waitForCellular();
    waitForSerialNumber();
    waitForBoardVersion();
    waitForOcppMode();
    sendStartupCommands();
    watchConnection();
}
