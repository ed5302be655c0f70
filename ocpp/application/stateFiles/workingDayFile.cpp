/*
 * Reads a one-member state file through readStateMembers and logs its number, keeping nothing. A
 * file that cannot be opened is logged as such.
 */
#include "stateFiles/workingDayFile.h"

#include <string>

#include "logging.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

// Leaves room for 31 bytes; {"WorkingDay":1} takes 16.
static const size_t fileCapacity = 32;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"WorkingDay", nullptr};

static void logWorkingDay(int, const std::string &value)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "working_day: %d\n", stateFileNumber(value));
}

void readCurrentWorkingDay()
{
    readStateMembers(holmakPath("currentWorkingDay.json"), fileCapacity, tokenCapacity,
                     "currentWorkingDay.json failed to open.\n", memberNames, logWorkingDay);
}
