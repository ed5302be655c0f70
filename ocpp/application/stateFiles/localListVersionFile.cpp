/*
 * Reads the local list version from its file on each call and keeps no copy in memory, so a
 * version written in the meantime is seen by the next call.
 */
#include "stateFiles/localListVersionFile.h"

#include <cstdlib>
#include <string>

#include "logging.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 64;
static const unsigned tokenCapacity = 1024;
static const char *const memberNames[] = {"ListVersion", nullptr};

static std::string localListVersionPath()
{
    return holmakPath("localListVersion.json");
}

bool isLocalListVersionFileExist()
{
    return stateFileExistsLogged(localListVersionPath(), "localListVersion file EXIST\n",
                                 "localListVersion file DOES NOT EXIST\n");
}

long long readLocalListVersion()
{
    std::string text;
    if (readStateFile(localListVersionPath(), fileCapacity, text) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Local List Version file failed to open.\n");
        return 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Local List Version File Reading: :%s\n", text.c_str());
    // Stays 0 when the text is empty or has no ListVersion member, so a caller cannot tell these
    // cases from a stored 0.
    long long version = 0;
    if (!text.empty())
        parseStateMembers(text, tokenCapacity, memberNames, true,
                          [&](int, const std::string &value) { version = strtoll(value.c_str(), nullptr, 10); });
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "localListVersion: %lld\n", version);
    return version;
}
