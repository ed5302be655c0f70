/*
 * Reads currentWorkingDay.json, has the shared state file parser pick out its WorkingDay member
 * and writes that number to the log; the value is neither stored nor returned.
 */
#include "workingDayFile.h"

#include <string>

#include "logging.h"
#include "stateFile.h"
#include "stationPaths.h"

static const size_t fileCapacity = 32;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"WorkingDay", nullptr};

void readCurrentWorkingDay()
{
    std::string text;
    if (readStateFile(holmakPath("currentWorkingDay.json"), fileCapacity, text) != 0) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "currentWorkingDay.json failed to open.\n");
        return;
    }
    // An empty file ends the read here without a log line.
    if (text.empty())
        return;
    parseStateMembers(text, tokenCapacity, memberNames, false, [](int, const std::string &value) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "working_day: %d\n", stateFileNumber(value));
    });
}
