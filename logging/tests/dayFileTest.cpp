/*
 * Checks the day files through the public logging calls: the change at midnight, the purge,
 * directory creation, the raw descriptor and the fallback to the console. Each test sets console
 * level 7 so that its lines pass the filter, calls logInit with its own prefix and captures
 * standard output before it logs. The logging state and the fixed clock outlive a test, so a test
 * that depends on the date sets the clock itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "logTestSupport.h"
#include "logging.h"

namespace fs = std::filesystem;

namespace {

constexpr time_t kDay = 86400;

void makeFile(const std::string &path, time_t modified) {
    // The temporary stream closes at the end of this statement, so its write cannot move the time
    // that utime sets next.
    std::ofstream(path) << "old\n";
    utimbuf times{modified, modified};
    utime(path.c_str(), &times);
}

TEST(DayFile, FirstLineAfterMidnightGoesToTheNextDayFile) {
    const std::string dir = freshLogDirectory("midnight");
    setPrintk("7 4 1 7");
    logInit((dir + "/regbridge").c_str(), 5);
    ConsoleCapture console;

    useFixedClock(localTime(2026, 12, 15, 23, 59, 59));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "before\n");
    // One second later the built name differs from the current one, which closes the first file
    // and opens the second.
    useFixedClock(localTime(2026, 12, 16, 0, 0, 0));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "after\n");
    console.finish();

    EXPECT_EQ(readFile(dir + "/regbridge-15-12-2026.log"), "15.12.2026-23:59:59 [INFO] before\n");
    EXPECT_EQ(readFile(dir + "/regbridge-16-12-2026.log"), "16.12.2026-00:00:00 [INFO] after\n");
}

// Retention 2 removes this program's day files two or more whole days old and nothing else.
TEST(DayFile, PurgeRemovesOnlyTheProgramsOldDayFiles) {
    const std::string dir = freshLogDirectory("purge");
    const time_t now = localTime(2026, 12, 15, 12, 0, 0);
    fs::create_directory(dir + "/archive");
    makeFile(dir + "/dlm-12-12-2026.log", now - 3 * kDay);
    // 172860 seconds make 2 whole days, which reaches the retention of 2, so this file goes. The
    // next one, at 86460 seconds, counts as 1 day and stays.
    makeFile(dir + "/dlm-13-12-2026.log", now - 2 * kDay - 60);
    makeFile(dir + "/dlm-14-12-2026.log", now - kDay - 60);
    makeFile(dir + "/dlm-notes.txt", now - 10 * kDay);
    makeFile(dir + "/dlm-12-12-2026.log.bak", now - 10 * kDay);
    makeFile(dir + "/ocpp-12-12-2026.log", now - 10 * kDay);
    makeFile(dir + "/archive/dlm-01-12-2026.log", now - 10 * kDay);
    // The link's name has the day-file form, but lstat sees a link and not a regular file, so it
    // stays. Its target stays because the purge does not enter subdirectories.
    fs::create_symlink(dir + "/archive/dlm-01-12-2026.log", dir + "/dlm-02-12-2026.log");

    setPrintk("7 4 1 7");
    useFixedClock(now);
    logInit((dir + "/dlm").c_str(), 2);
    ConsoleCapture console;
    // The purge runs when this line opens the day file; logInit alone removes nothing.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "opens today's file\n");
    console.finish();

    std::vector<std::string> left;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        left.push_back(entry.path().lexically_relative(dir).string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"archive", "archive/dlm-01-12-2026.log", "dlm-02-12-2026.log",
                                              "dlm-12-12-2026.log.bak", "dlm-14-12-2026.log",
                                              "dlm-15-12-2026.log", "dlm-notes.txt", "ocpp-12-12-2026.log"}));
}

TEST(DayFile, DirectoryIsMadeWithoutWorldWrite) {
    // Two levels are missing, so the parent has to be made before the directory itself.
    const std::string dir = freshLogDirectory("made") + "/deeper/still";
    setPrintk("7 4 1 7");
    logInit((dir + "/ui").c_str(), 5);
    ConsoleCapture console;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "x\n");
    console.finish();

    struct stat status {};
    ASSERT_EQ(stat(dir.c_str(), &status), 0);
    // mkdir applies the process's umask, so this holds under a umask such as 022 that takes
    // nothing from 0755.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
}

// What a signal handler writes to the descriptor lands in the current day file,
// after midnight in the new one; without file logging there is none.
TEST(DayFile, DescriptorFollowsTheCurrentDayFile) {
    const std::string dir = freshLogDirectory("descriptor");
    setPrintk("7 4 1 7");
    // A null prefix switches file logging off, which gives -1 whatever an earlier test left open.
    logInit(nullptr, 0);
    EXPECT_EQ(logDayFileDescriptor(), -1);
    logInit((dir + "/dlm").c_str(), 2);
    ConsoleCapture console;
    const std::string raw = "15.12.2026-23:59:59 [EMERG] raw\n";

    useFixedClock(localTime(2026, 12, 15, 23, 59, 59));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "before\n");
    ASSERT_GE(logDayFileDescriptor(), 0);
    // This write bypasses the stdio buffer. It lands after "before" only because that line was
    // already flushed.
    EXPECT_EQ(write(logDayFileDescriptor(), raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
    useFixedClock(localTime(2026, 12, 16, 0, 0, 0));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "after\n");
    EXPECT_EQ(write(logDayFileDescriptor(), raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
    console.finish();

    EXPECT_EQ(readFile(dir + "/dlm-15-12-2026.log"), "15.12.2026-23:59:59 [INFO] before\n" + raw);
    EXPECT_EQ(readFile(dir + "/dlm-16-12-2026.log"), "16.12.2026-00:00:00 [INFO] after\n" + raw);

    // Directories cannot be made under /proc, so the open fails on the first line and file logging
    // goes off.
    logInit("/proc/no-such-dir/dlm", 2);
    ConsoleCapture failing;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "no file\n");
    failing.finish();
    EXPECT_EQ(logDayFileDescriptor(), -1);
}

// One error line, console lines go on, and no thread tries the open again.
TEST(DayFile, UnwritableDirectoryFallsBackToTheConsole) {
    setPrintk("7 4 1 7");
    logInit("/proc/no-such-dir/ocpp", 5);
    ConsoleCapture console;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The first thread to get the mutex fails the open and switches file logging off; those
        // waiting behind it see that and return without a second error. The number is captured by
        // value because the loop goes on changing i.
        threads.emplace_back([i] { logStandard(LOG_COLOUR_ERR, LOG_ERR, "line %d\n", i); });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "line after\n");
    const std::string text = console.finish();

    std::size_t errors = 0;
    // Each search resumes one character after the last hit, so every error line is counted.
    for (std::size_t at = text.find("[ERROR] could not access log file:"); at != std::string::npos;
         at = text.find("[ERROR] could not access log file:", at + 1)) {
        ++errors;
    }
    EXPECT_EQ(errors, 1u);
    for (const char *line : {"line 0\n", "line 1\n", "line 2\n", "line 3\n", "line after\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

}  // namespace
