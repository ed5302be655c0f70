/*
 * Gives the logging tests control over what the logger reads and a view of what it writes: the
 * printk file, the clock, standard output and fresh directories. The clock works through the
 * logger's own function pointer, and the capture swaps the descriptor beneath stdout, so the
 * logging code runs unchanged.
 */
#include "logTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "logState.h"

namespace {
time_t fixedNow;
int directoryCount;
const char kPrintk[] = "/proc/sys/kernel/printk";
}

// The kernel's coarse clock can give two quick writes one time stamp, so the
// time is moved on explicitly: a test means a change when it writes.
void setPrintk(const std::string &text) {
    struct stat before {};
    stat(kPrintk, &before);
    std::ofstream(kPrintk) << text << "\n";
    struct stat after {};
    stat(kPrintk, &after);
    if (after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec) {
        timespec times[2] = {after.st_atim, after.st_mtim};
        times[1].tv_sec += 1;
        utimensat(AT_FDCWD, kPrintk, times, 0);
    }
}

void setPrintkKeepingTime(const std::string &text) {
    struct stat before {};
    stat(kPrintk, &before);
    std::ofstream(kPrintk) << text << "\n";
    // Both times are put back after the write, so only the once-a-second read can notice the new
    // text.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, kPrintk, times, 0);
}

ConsoleCapture::ConsoleCapture() : path_("/var/log/console-capture.txt") {
    // Text still buffered from before would otherwise end up in the capture file.
    fflush(stdout);
    savedStdout_ = dup(STDOUT_FILENO);
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

ConsoleCapture::~ConsoleCapture() {
    finish();
}

std::string ConsoleCapture::finish() {
    // The destructor calls this again; -1 marks standard output as already restored, so a second
    // call only reads the file.
    if (savedStdout_ >= 0) {
        fflush(stdout);
        dup2(savedStdout_, STDOUT_FILENO);
        close(savedStdout_);
        savedStdout_ = -1;
    }
    return readFile(path_);
}

std::string readFile(const std::string &path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string freshLogDirectory(const std::string &name) {
    const std::string dir = "/var/log/" + name + "-" + std::to_string(++directoryCount);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    // Lets mktime work out daylight saving, so that localtime_r gives back the same clock time.
    broken.tm_isdst = -1;
    return mktime(&broken);
}

void useFixedClock(time_t now) {
    fixedNow = now;
    // logClock is a plain function pointer, so the lambda cannot capture and reads the time from a
    // file-level variable.
    logClock = [] { return fixedNow; };
}
