/*
 * Keeps the smart-charging current limit across restarts. writeCurrentLimit caps and stores it;
 * readCurrentLimit puts it into connectorState and sends it over the bus as the payload that
 * currentLimitCommandPayload works out. The file holds the limit in amperes, not the payload.
 */
#include "stateFiles/currentLimitFile.h"

#include <string>

#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "stateFiles/stateFile.h"
#include "bus/busOutbound.h"
#include "station/seams.h"
#include "station/stationPaths.h"

static const size_t writeCapacity = 128;
static const size_t readCapacity = 32;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"CurrentLimit", nullptr};
static const int lowestSetCurrent = 6;
static const int atMostFiveAmperes = 1;

static std::string currentLimitPath()
{
    return holmakPath("currentLimit.json");
}

void writeCurrentLimit(int amperes)
{
    {
        std::lock_guard<std::mutex> guard(stateLock);
        // With a maximum of 32, a limit of 40 is stored as 32 and one of 16 stays 16. The lock is
        // released before the file is written.
        if (amperes > connectorState.maximumCurrent)
            amperes = connectorState.maximumCurrent;
    }
    writeStateObject(currentLimitPath(), writeCapacity, true, [&] { jwAddInt("CurrentLimit", amperes); });
}

int currentLimitCommandPayload(int amperes)
{
    if (amperes < 0)
        return -1;
    // 16 gives 16 and 6 gives 6, while 5 and 0 both give 1.
    return amperes >= lowestSetCurrent ? amperes : atMostFiveAmperes;
}

void readCurrentLimit()
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Current Limit File Reading:\n");
    bool found = false;
    int limit = 0;
    int read = readStateMembers(currentLimitPath(), readCapacity, tokenCapacity,
                                "Current Limit file failed to open. Smartcharge service restarting\n", memberNames,
                                [&](int, const std::string &value) {
                                    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CurrentLimit_arr: %s\n", value.c_str());
                                    limit = stateFileNumber(value);
                                    found = true;
                                });
    if (read < 0) {
        // The service sends its limit again when it starts.
        static const char *const restartSmartcharge[] = {"systemctl", "restart", "smartcharge", nullptr};
        runCommand(restartSmartcharge);
    }
    // Without a CurrentLimit member there is nothing to apply; memory keeps its value and no
    // command is sent.
    if (!found)
        return;
    {
        std::lock_guard<std::mutex> guard(stateLock);
        // Memory gets the limit itself: for a stored 4 it holds 4, while the command below carries
        // 1.
        connectorState.charging_profile_current_limit = limit;
    }
    int payload = currentLimitCommandPayload(limit);
    if (payload < 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Current limit %d ignored\n", limit);
        return;
    }
    uart_message(BUS_SET_CURRENT, payload);
}
