/*
 * Filters log lines by the kernel's console level and writes those that pass to standard output
 * and, when a path prefix was given, to a file named after the local day. logInit fills the shared
 * state that later calls read. A passing line is formatted once into its thread's own buffer, then
 * written to the day file under a mutex and to the console outside it. The day file is opened by
 * the first line that needs it, not by logInit, and replaced when the date in its name changes.
 */
#include "logging.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "logState.h"

#ifndef LOG_MESSAGE_BUFFER_SIZE
#define LOG_MESSAGE_BUFFER_SIZE 8192
#endif

LogState logState;
char commandPath[kCommandPartMax];
char commandFileName[kCommandPartMax];
time_t (*logClock)() = [] { return time(nullptr); };

namespace {

const char kResetColour[] = "\033[0m";
const char *const kLevelNames[] = {"EMERG", "ALERT", "CRIT", "ERR", "WARNING", "NOTICE", "INFO", "DEBUG"};

const char *levelName(LogLevel level) {
    return level < sizeof kLevelNames / sizeof kLevelNames[0] ? kLevelNames[level] : "UNKNOWN";
}

void copyBounded(char *target, std::size_t size, const char *source, std::size_t length) {
    // One byte is kept for the terminator, so size must be at least 1: with 0, size - 1 would wrap
    // to a huge count.
    const std::size_t count = length < size - 1 ? length : size - 1;
    memcpy(target, source, count);
    target[count] = '\0';
}

// Writes the file line; a failed open switches file logging off.
void writeDayFileLine(const tm &local, time_t now, const char *name, const char *message) {
    char dayName[kNameMax + 1];
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 give "-15-12-2026", the form the
    // purge recognises.
    snprintf(dayName, sizeof dayName, "%s-%02d-%02d-%d.log", logState.pathPrefix, local.tm_mday,
             local.tm_mon + 1, local.tm_year + 1900);

    std::lock_guard<std::mutex> lock(logState.dayFileMutex);
    if (!logState.fileLogging) {
        return;  // another thread switched file logging off meanwhile
    }
    if (strcmp(dayName, logState.currentName) != 0) {
        // Withdrawn before the file is closed, so that a signal handler does not pick up a number
        // that may soon belong to another file.
        logState.dayFileDescriptor = -1;
        if (logState.dayFile != nullptr) {
            fclose(logState.dayFile);
        }
        copyBounded(logState.currentName, sizeof logState.currentName, dayName, strlen(dayName));
        logState.dayFile = openDayFile(logState.currentName);
        if (logState.dayFile != nullptr) {
            logState.dayFileDescriptor = fileno(logState.dayFile);
        }
        // Tied to the name change, so the directory is scanned once for each new day file and not
        // for each line.
        if (commandPath[0] != '\0') {
            purgeOldDayFiles(commandPath, commandFileName, logState.daysKept, logState.currentName, now);
        }
        if (logState.dayFile == nullptr) {
            printf("[ERROR] could not access log file: %s\n", logState.currentName);
            logState.fileLogging = 0;
            return;
        }
    }
    fprintf(logState.dayFile, "%02d.%02d.%d-%02d:%02d:%02d [%s] %s", local.tm_mday, local.tm_mon + 1,
            local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, name, message);
    // Flushed line by line, which keeps the order right when a signal handler writes to the same
    // descriptor.
    fflush(logState.dayFile);
}

}  // namespace

void logInit(const char *pathPrefix, unsigned int daysKept) {
    if (pathPrefix != nullptr) {
        logState.daysKept = daysKept;
        copyBounded(logState.pathPrefix, sizeof logState.pathPrefix, pathPrefix, strlen(pathPrefix));
        // "/var/log/dlm" splits into "/var/log" and "dlm". Both parts fit their arrays, as the
        // prefix holds at most 127 characters.
        if (const char *slash = strrchr(logState.pathPrefix, '/')) {
            memset(commandPath, 0, sizeof commandPath);
            memset(commandFileName, 0, sizeof commandFileName);
            copyBounded(commandPath, sizeof commandPath, logState.pathPrefix,
                        static_cast<std::size_t>(slash - logState.pathPrefix));
            copyBounded(commandFileName, sizeof commandFileName, slash + 1, strlen(slash + 1));
            if (commandPath[0] != '\0') {
                makeLogDirectory(commandPath);
            }
        }
        logState.fileLogging = 1;
    } else {
        logState.fileLogging = 0;
    }
    readConsoleLogLevel();
    noteConsoleLevelState();
}

void logStandard(const char *colour, LogLevel level, const char *format, ...) {
    if (consoleLevelChanged()) {
        readConsoleLogLevel();
    }
    // Higher numbers are less urgent: at console level 4, WARNING (4) passes and NOTICE (5) is
    // dropped, before any formatting is done.
    if (level > static_cast<unsigned int>(logState.consoleLevel.load())) {
        return;
    }
    const time_t now = logClock();
    tm local{};
    localtime_r(&now, &local);

    // Taken on a thread's first line: a thread-local array would sit
    // zero-filled on the stack of every thread, the libraries' own included.
    static thread_local std::unique_ptr<char[]> message;
    if (!message)
        message.reset(new char[LOG_MESSAGE_BUFFER_SIZE]);
    va_list arguments;
    va_start(arguments, format);
    // Cuts an overlong message to the buffer less one byte, 8191 characters by default; a newline
    // at its end is then lost too.
    vsnprintf(message.get(), LOG_MESSAGE_BUFFER_SIZE, format, arguments);
    va_end(arguments);

    const char *name = levelName(level);
    // Only a shortcut without the lock; writeDayFileLine checks again once it holds the mutex.
    if (logState.fileLogging) {
        // A failed open is reported; the line itself still reaches the console.
        writeDayFileLine(local, now, name, message.get());
    }
    printf("%02d.%02d.%d-%02d:%02d:%02d [%s%s%s] %s", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
           local.tm_hour, local.tm_min, local.tm_sec, colour, name, kResetColour, message.get());
}

// Reads atomics and takes no mutex, so a signal handler that interrupted a writer cannot block
// here. It gives -1 until a line has opened the day file.
int logDayFileDescriptor() { return logState.fileLogging ? logState.dayFileDescriptor.load() : -1; }
