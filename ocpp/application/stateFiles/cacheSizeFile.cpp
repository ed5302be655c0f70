/*
 * Saves two numbers of the offline queue so that they survive a restart. writeCacheSize stores
 * both in one object, and readCacheSize puts them back into offlineQueueState member by member.
 */
#include "stateFiles/cacheSizeFile.h"

#include <string>

#include "json/jsonWriter.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 128;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"writeCacheSize", "readCacheRow", nullptr};
// These are positions in memberNames, so both must be changed together.
enum { LAST_ROW_MEMBER, READ_ROW_MEMBER };

static std::string cacheSizePath()
{
    return holmakPath("CacheSizeFile.json");
}

void writeCacheSize(int lastRowId, int readRow)
{
    writeStateObject(cacheSizePath(), fileCapacity, true, [&] {
        jwAddInt("writeCacheSize", lastRowId);
        jwAddInt("readCacheRow", readRow);
    });
}

// Called with the position of a member in memberNames: 0 sets cache_last_row_id, and any other
// position sets cache_row_number.
static void applyCacheSizeMember(int member, const std::string &value)
{
    int number = stateFileNumber(value);
    if (member == LAST_ROW_MEMBER) {
        offlineQueueState.cache_last_row_id = number;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "cache_last_row_id: %d\n", number);
    } else {
        offlineQueueState.cache_row_number = number;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "cache_row_number: %d\n", number);
    }
}

void readCacheSize()
{
    readStateMembers(cacheSizePath(), fileCapacity, tokenCapacity, "CacheSizeFile.json failed to open.\n", memberNames,
                     applyCacheSizeMember);
}
