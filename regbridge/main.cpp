/*
 * Starts logging, then the station and its workers, and receives messages on the main thread.
 */
#include "ChargeStation.h"
#include "logging.h"

int main()
{
    logInit("/var/log/regbridge", 5);
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "initialized logging\n");
    ChargeStation station(StationEnvironment::station());
    station.startWorkers();
    station.receiveMessages();
}
