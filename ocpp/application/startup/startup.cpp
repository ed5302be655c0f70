/*
 * Carries out the start-up steps that main calls one after another, and ends in the connection
 * watch. The bus sockets are connected first, then three detached threads serve them, and the
 * waiting steps poll for what those threads receive. Such a step sends a request, sleeps and looks
 * at a shared flag or record again. Some waits give up after a fixed number of passes; those for
 * webconfig.db and for the OCPP mode go on until they succeed.
 */
#include "startup/startup.h"

#include "bus/busInbound.h"
#include "bus/busOutbound.h"
#include "busSockets.h"
#include "startup/connectionWatch.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"
#include "station/debugPrint.h"
#include "logging.h"
#include "config/ocppMode.h"
#include "station/seams.h"
#include "smartCharge/smartChargeLink.h"
#include "link/webSocketLinkState.h"

#include <cstdio>
#include <thread>

void printBanner()
{
    printf("\n"
           "   ___   ____ ____  ____    _   __\n"
           "  / _ \\ / ___|  _ \\|  _ \\  / | / /_\n"
           " | | | | |   | |_) | |_) | | || '_ \\\n"
           " | |_| | |___|  __/|  __/  | || (_) |\n"
           "  \\___/ \\____|_|   |_|     |_(_)___/\n"
           "\n"
           "        OCPP 1.6-J charge point\n\n");
}

void printStartupMessage(const char *projectVersion)
{
    DBG_PRINT("%s\n", "AC CHARGER");
    DBG_PRINT("%s\n", "Starting with initializations");
    printf("Project Version: %s\n", projectVersion);
}

void turnOnNetworkTime()
{
    static const char *const setNtp[] = {"timedatectl", "set-ntp", "1", nullptr};
    runCommand(setNtp);
}

bool connectBus()
{
    // Turns the 0 of a successful connect into true.
    return connectBusSockets() == 0;
}

static void smartChargeReceived(const char *text)
{
    printf("receive smart dealer %s\n", text);
    parseSmartMessage(text);
}

static void webconfigSub()
{
    busServe(webconfigConnection, handleWebconfigMessage);
}

static void Dealer()
{
    busServe(routingConnection, handleBusMessage);
}

static void SmartChargeDealer()
{
    busServe(smartConnection, smartChargeReceived);
}

// The threads are detached, so nobody joins them. connectBus must have run before, since each
// thread serves one of its connections.
void startBusThreads()
{
    std::thread(webconfigSub).detach();
    std::thread(Dealer).detach();
    std::thread(SmartChargeDealer).detach();
}

void waitForWebconfigDb()
{
    printf("1");
    // 0 means present. There is no limit of passes, so start-up stays here until the database
    // exists.
    while (isWebconfigDbPresent() != 0)
        sleepSeconds(1);
}

// -1 means the mode is not known yet. One read is tried, with a five-second pause if it brings
// nothing; waitForOcppMode later repeats this until the mode is known.
void readOcppModeOnce()
{
    if (ocpp_enabled_flag != -1)
        return;
    readAuthorizationMode(1);
    if (ocpp_enabled_flag == -1)
        sleepSeconds(5);
}

void waitForStationStatus()
{
    // One pass a second gives about an hour at most. The general status is asked for on passes 11,
    // 22 and so on up to 3597. Start-up goes on after the last pass even if the station has not
    // reported.
    for (int pass = 1; pass <= STATION_STATUS_PASSES && !isChargeStationInitialized(); pass++) {
        if (pass % GENERAL_STATUS_EVERY == 0)
            uart_message(BUS_GENERAL_STATUS, 0);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "initializing.............\n");
        sleepSeconds(1);
    }
}

// Asks until the answer has arrived, at most passes times; true when it arrived.
static bool waitForResponse(ResponseKind response, int requestKind, int passes, unsigned int seconds,
                            const char *waitingLine)
{
    // An answer that is already there ends the loop before any request is sent.
    for (int pass = 0; pass < passes && !bootHeartbeatState.responseReceived[response]; pass++) {
        uart_message(requestKind, 0);
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s", waitingLine);
        sleepSeconds(seconds);
    }
    // Read again after the loop, so an answer that came during the last sleep still counts.
    return bootHeartbeatState.responseReceived[response];
}

void waitForCellular()
{
    // At most 7 passes of 5 seconds, 35 seconds in all; start-up goes on without an answer.
    waitForResponse(RESPONSE_CELLULAR, BUS_CELLULAR_REQUEST, CELLULAR_PASSES, 5,
                    "Cellular bilgileri bekliyor.............\n");
}

void waitForSerialNumber()
{
    // At most 60 passes of 5 seconds, so five minutes.
    waitForResponse(RESPONSE_SERIAL, BUS_SERIAL_REQUEST, SERIAL_PASSES, 5, "Serial number bekliyor.............\n");
}

void waitForBoardVersion()
{
    if (waitForResponse(RESPONSE_BOARD_VERSION, BUS_BOARD_VERSION_REQUEST, BOARD_VERSION_PASSES, 1,
                        "acpw timer bekliyor.............\n"))
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "acpw versiyon NA.............\n");
    // After 150 unanswered passes of one second the version text becomes "NA", so it is not left
    // without a value.
    std::lock_guard<std::mutex> guard(stateLock);
    copyText(bootHeartbeatState.boardVersionText, "NA");
}

void waitForOcppMode()
{
    // While the mode stays unknown, reads are about six seconds apart. The read that finds it is
    // followed by one more second.
    while (ocpp_enabled_flag == -1) {
        readAuthorizationMode(1);
        if (ocpp_enabled_flag == -1)
            sleepSeconds(5);
        sleepSeconds(1);
    }
}

void sendStartupCommands()
{
    static const int startupCommands[] = {BUS_BOARD_COMMAND_3, BUS_BOARD_COMMAND_20, BUS_BOARD_COMMAND_13,
                                          BUS_BOARD_COMMAND_24, BUS_BOARD_COMMAND_37};
    // Sent in the order of the table, each with the value 0.
    for (int command : startupCommands)
        uart_message(command, 0);
}

void watchConnection()
{
    for (;;) {
        // The sleep comes first, which gives the session thread time to connect before the first
        // check.
        sleepSeconds(CONNECTION_WATCH_SECONDS);
        printf("ocpp enabled flag : %d\n", ocpp_enabled_flag.load());
        printf("ws_established : %d\n", webSocketLinkState.ws_established.load());
        if (webSocketLinkState.ws_established || ocpp_enabled_flag == 0)
            continue;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "ws establish run...................................................\n");
        // Blocks for the whole session, so the next check comes 35 seconds after that session has
        // ended.
        reopenWebSocketSession();
    }
}

static void feedStationFile(const char *fileName, const char *missingLine)
{
    enum { STATION_FILE_CAPACITY = 1024 };
    std::string text;
    if (readStateFile(holmakPath(fileName), STATION_FILE_CAPACITY, text) != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s", missingLine);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "while disinda %s\n", text.c_str());
    // Reached after a failed read too: the error is logged and the handler is still called.
    handleBusMessage(text.c_str());
}

void readMidSerialNumberFile()
{
    feedStationFile("midSerialNo", "midSerialNo file failed to open.\n");
}

void readFactorySettingsFile()
{
    feedStationFile("factorySettings.json", "factorySettings file failed to open.\n");
}
