/*
 * Checks which lines pass the console level, the exact text of both outputs, and that a new level
 * is picked up while running. The tests write the printk file, fix the clock so that time stamps
 * and file names are known, call logInit and compare the captured console with the day file. The
 * level is written before logInit because logInit reads it; the test that follows a running change
 * also writes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "logTestSupport.h"
#include "logging.h"

namespace {

// One row: the text of the printk file, of which the first character counts, the level of the
// line, and whether both outputs should show it.
struct FilterCase {
    const char *printk;
    unsigned int level;
    bool passes;
};

class LevelFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LevelFilter, DropsLessUrgentLinesFromBothOutputs) {
    const FilterCase &c = GetParam();
    const std::string dir = freshLogDirectory("filter");
    setPrintk(c.printk);
    useFixedClock(localTime(2026, 12, 15, 8, 5, 9));
    logInit((dir + "/dlm").c_str(), 2);

    ConsoleCapture console;
    logStandard(LOG_COLOUR_NOTICE, c.level, "line at %u\n", c.level);
    const std::string text = console.finish();
    // A dropped line does not open the day file. readFile then gives an empty string, which the
    // check below takes as "not found".
    const std::string file = readFile(dir + "/dlm-15-12-2026.log");

    const std::string line = "line at " + std::to_string(c.level) + "\n";
    EXPECT_EQ(c.passes, text.find(line) != std::string::npos);
    EXPECT_EQ(c.passes, file.find(line) != std::string::npos);
}

// The rows sit on both sides of the limit: at 5, NOTICE (5) passes and INFO (6) does not. At 0
// only EMERG is left.
INSTANTIATE_TEST_SUITE_P(Table, LevelFilter,
                         ::testing::Values(FilterCase{"7 4 1 7", LOG_INFO, true},
                                           FilterCase{"7 4 1 7", LOG_DEBUG, true},
                                           FilterCase{"5 4 1 7", LOG_NOTICE, true},
                                           FilterCase{"5 4 1 7", LOG_INFO, false},
                                           FilterCase{"4 4 1 7", LOG_WARNING, true},
                                           FilterCase{"4 4 1 7", LOG_NOTICE, false},
                                           FilterCase{"4 4 1 7", LOG_INFO, false},
                                           FilterCase{"0 4 1 7", LOG_EMERG, true},
                                           FilterCase{"0 4 1 7", LOG_ERR, false}));

TEST(LogFormat, FileAndConsoleLinesHaveTheirExactForm) {
    const std::string dir = freshLogDirectory("format");
    setPrintk("7 4 1 7");
    useFixedClock(localTime(2026, 12, 15, 8, 5, 9));
    logInit((dir + "/ocpp").c_str(), 5);

    ConsoleCapture console;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "socket %d failed\n", 7);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "no newline added");
    const std::string text = console.finish();

    // The second line has no newline because the logger adds none; the message must bring its own.
    EXPECT_EQ(readFile(dir + "/ocpp-15-12-2026.log"),
              "15.12.2026-08:05:09 [ERR] socket 7 failed\n15.12.2026-08:05:09 [INFO] no newline added");
    // The colour codes surround the level name on the console only; the day file gets plain text.
    EXPECT_EQ(text,
              "15.12.2026-08:05:09 [\033[31mERR\033[0m] socket 7 failed\n"
              "15.12.2026-08:05:09 [\033[32mINFO\033[0m] no newline added");
}

// Writing to printk takes effect without a restart, in both directions, also
// when the file keeps its modification time as procfs files do.
TEST(LogFormat, LevelFollowsPrintkWhileRunning) {
    const std::string dir = freshLogDirectory("follow");
    setPrintk("7 4 1 7");
    useFixedClock(localTime(2026, 12, 15, 8, 5, 9));
    logInit((dir + "/ui").c_str(), 5);
    const std::string dayFile = dir + "/ui-15-12-2026.log";
    ConsoleCapture console;

    setPrintk("4 4 1 7");
    // setPrintk moved the modification time, so this call reads level 4 before it filters, and
    // NOTICE (5) is dropped.
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "hidden\n");
    setPrintkKeepingTime("7 4 1 7");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The unchanged time hides the new level until the once-a-second read, so the line is repeated
    // every 100 ms. An empty day file means that it is still being dropped; the deadline ends the
    // wait if the level is not picked up.
    while (readFile(dayFile).empty() && std::chrono::steady_clock::now() < deadline) {
        logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "shown again\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string text = console.finish();
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("shown again"), std::string::npos);
    EXPECT_EQ(readFile(dayFile).find("hidden"), std::string::npos);
}

TEST(LogFormat, NullPrefixLogsToTheConsoleOnly) {
    const std::string dir = freshLogDirectory("console-only");
    setPrintk("7 4 1 7");
    logInit(nullptr, 5);
    ConsoleCapture console;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "console only\n");
    const std::string text = console.finish();
    EXPECT_NE(text.find("[\033[33mWARNING\033[0m] console only"), std::string::npos);
    // The empty directory shows that no day file was made there.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
