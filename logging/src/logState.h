// State shared by the parts of the logging library; nothing outside it uses this.
#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

constexpr std::size_t kPrefixMax = 127;
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kCommandPartMax = 128;

struct LogState {
    char pathPrefix[kPrefixMax + 1];
    unsigned int daysKept;
    std::atomic<int> fileLogging;
    FILE *dayFile;
    std::atomic<int> dayFileDescriptor{-1};  // dayFile's, for signal handlers
    char currentName[kNameMax + 1];
    std::atomic<int> consoleLevel;
    std::atomic<long long> savedPrintkMtime;  // nanoseconds
    std::atomic<long long> lastLevelRead;  // monotonic seconds of the last read
    std::mutex dayFileMutex;               // guards the day-file part of a line
};

extern LogState logState;

// The directory and name parts of the prefix, used to purge old day files.
extern char commandPath[kCommandPartMax];
extern char commandFileName[kCommandPartMax];

// Wall clock used for time stamps and day-file names; tests may replace it.
extern time_t (*logClock)();

void readConsoleLogLevel();
int consoleLevelChanged();
void noteConsoleLevelState();

// Opens the day file of `name` for appending; null on failure.
FILE *openDayFile(const char *name);
// Removes this program's day files older than the retention, leaving the current one.
void purgeOldDayFiles(const char *directory, const char *programName, unsigned int daysKept,
                      const char *currentName, time_t now);
// mkdir -p with mode 0755.
void makeLogDirectory(const char *directory);
