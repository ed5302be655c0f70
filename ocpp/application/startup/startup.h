// The start order of the program: each step is one function, run by main in order.
#pragma once

#include "records/records.h"

enum {
    STATION_STATUS_PASSES = 3601,
    GENERAL_STATUS_EVERY = 11,
    CELLULAR_PASSES = 7,
    SERIAL_PASSES = 60,
    BOARD_VERSION_PASSES = 150,
    CONNECTION_WATCH_SECONDS = 35
};

void printBanner();
void printStartupMessage(const char *projectVersion);
void turnOnNetworkTime();
// Creates the three bus sockets before anything can send; false when one cannot be connected.
bool connectBus();
void startBusThreads();
void waitForWebconfigDb();
void readOcppModeOnce();
void waitForStationStatus();
void waitForCellular();
void waitForSerialNumber();
void waitForBoardVersion();
void waitForOcppMode();
void sendStartupCommands();
// The MID meter's serial number and the factory settings, handed to the bus
// handler as if they had arrived on the bus (an empty text when missing).
void readMidSerialNumberFile();
void readFactorySettingsFile();
[[noreturn]] void watchConnection();
