/*
 * Opens, creates and expires the per-day log files for the line writer. Setup makes the directory;
 * later, when the day's name changes, the writer opens the new file and then has the old ones
 * purged, passing the new name so that it is spared. These functions keep no state of their own:
 * directory, names, retention and time all arrive as arguments.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "logState.h"

namespace {

constexpr long kSecondsPerDay = 86400;

bool isDigits(const char *text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Matches "<programName>-DD-MM-YYYY.log" and nothing else.
bool isDayFileName(const char *name, const char *programName) {
    const std::size_t prefixLength = strlen(programName);
    if (strncmp(name, programName, prefixLength) != 0) {
        return false;
    }
    const char *date = name + prefixLength;
    // The length test comes first, so the fixed offsets stay inside the string: "-15-12-2026.log"
    // has 15 characters and its suffix starts at offset 11.
    return strlen(date) == strlen("-DD-MM-YYYY.log") && date[0] == '-' && isDigits(date + 1, 2) &&
           date[3] == '-' && isDigits(date + 4, 2) && date[6] == '-' && isDigits(date + 7, 4) &&
           strcmp(date + 11, ".log") == 0;
}

}  // namespace

FILE *openDayFile(const char *name) {
    // O_APPEND puts each write at the end, also those made straight to the descriptor; O_NOFOLLOW
    // makes the open fail when the name is a symbolic link.
    int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = fdopen(fd, "a");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

void purgeOldDayFiles(const char *directory, const char *programName, unsigned int daysKept,
                      const char *currentName, time_t now) {
    DIR *dir = opendir(directory);
    if (dir == nullptr) {
        return;
    }
    while (dirent *entry = readdir(dir)) {
        if (!isDayFileName(entry->d_name, programName)) {
            continue;
        }
        const std::string path = std::string(directory) + "/" + entry->d_name;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || path == currentName) {
            continue;
        }
        // Whole days of age, as find's -mtime counts them.
        const long ageDays = static_cast<long>((now - status.st_mtime) / kSecondsPerDay);
        // With daysKept 5, a file 431999 seconds old counts as 4 days and stays; at 432000 it
        // goes.
        if (ageDays >= static_cast<long>(daysKept)) {
            unlink(path.c_str());
        }
    }
    closedir(dir);
}

void makeLogDirectory(const char *directory) {
    std::string path(directory);
    // Searching from 1 skips the leading slash: "/var/log/x" makes "/var", "/var/log", then the
    // whole path.
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}
