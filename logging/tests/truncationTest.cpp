#include <gtest/gtest.h>

#include <string>

#include "logTestSupport.h"
#include "logging.h"

namespace {

// A message longer than the line buffer is cut to the buffer, less its terminator.
TEST(Truncation, LongMessageIsCutToTheBuffer) {
    const std::string dir = freshLogDirectory("truncation");
    setPrintk("7 4 1 7");
    useFixedClock(localTime(2026, 12, 15, 8, 5, 9));
    logInit((dir + "/ocpp").c_str(), 5);
    ConsoleCapture console;

    const std::string message(70000, 'x');
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s", message.c_str());
    console.finish();

    const std::string file = readFile(dir + "/ocpp-15-12-2026.log");
    const std::string prefix = "15.12.2026-08:05:09 [INFO] ";
    ASSERT_EQ(file.substr(0, prefix.size()), prefix);
    EXPECT_EQ(file.size() - prefix.size(), static_cast<std::size_t>(EXPECTED_MESSAGE_LENGTH));
}

}  // namespace
