/*
 * Clears old diagnostics files from the log directory. The charge-point id is copied first, then
 * the directory is searched for JSON files whose names begin with it, and last come three fixed
 * names. Each removal goes through removeRegularFile.
 */
#include "stateFiles/diagnosticsFiles.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "logging.h"
#include "station/stationPaths.h"

static const char *const fixedDiagnosticsFiles[] = {"diagnosticsFirstFile.json", "diagnosticsSecondFile.json",
                                                    "diagnosticsThirdFile.json"};

static bool endsWith(const std::string &text, const char *suffix)
{
    size_t length = strlen(suffix);
    // The size is tested first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Unlinks a regular file only: never a directory, link or device in /var/log.
static void removeRegularFile(const std::string &path)
{
    struct stat info;
    // lstat does not follow a link, so a symbolic link is seen as a link and left alone. A missing
    // file returns here without a log line.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (unlink(path.c_str()) != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Unable to remove %s: %s\n", path.c_str(), strerror(errno));
}

static void removeChargePointFiles(const std::string &chargePointId)
{
    DIR *directory = opendir(stationPaths().logDir.c_str());
    if (!directory)
        return;
    while (struct dirent *entry = readdir(directory)) {
        std::string name = entry->d_name;
        // With the id CP1, CP1_a.json is removed and CP1_a.txt stays.
        if (name.compare(0, chargePointId.size(), chargePointId) == 0 && endsWith(name, ".json"))
            removeRegularFile(logDirPath(name.c_str()));
    }
    closedir(directory);
}

void removeDiagnosticsFiles()
{
    std::string chargePointId;
    {
        // Held only for the copy, so the directory search does not block users of the
        // configuration.
        std::lock_guard<std::recursive_mutex> guard(configStoreLock());
        chargePointId = centralSystemEndpoint.chargePointId;
    }
    // With no id every *.json file would match.
    if (!chargePointId.empty())
        removeChargePointFiles(chargePointId);
    for (const char *name : fixedDiagnosticsFiles)
        removeRegularFile(logDirPath(name));
}
