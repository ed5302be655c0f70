#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "logState.h"

namespace {

const char kPrintkPath[] = "/proc/sys/kernel/printk";

long long modificationTime(const struct stat &status) {
    return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
}

long long monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec;
}

}  // namespace

void readConsoleLogLevel() {
    logState.lastLevelRead = monotonicSeconds();
    FILE *file = fopen(kPrintkPath, "re");
    if (file == nullptr) {
        printf("[ERROR] could not open log config file: %s\n", kPrintkPath);
        return;
    }
    int first = fgetc(file);
    fclose(file);
    if (first != EOF) {
        logState.consoleLevel = static_cast<unsigned char>(first) - '0';
    }
}

// procfs files keep their creation time, so a moved modification time alone
// would never notice a new level: the level is also re-read once per second.
int consoleLevelChanged() {
    struct stat status {};
    if (stat(kPrintkPath, &status) != 0) {
        return 0;
    }
    if (modificationTime(status) > logState.savedPrintkMtime) {
        logState.savedPrintkMtime = modificationTime(status);
        return 1;
    }
    return monotonicSeconds() - logState.lastLevelRead >= 1 ? 1 : 0;
}

void noteConsoleLevelState() {
    struct stat status {};
    if (stat(kPrintkPath, &status) == 0) {
        logState.savedPrintkMtime = modificationTime(status);
    }
}
