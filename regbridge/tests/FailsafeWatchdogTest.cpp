/*
 * Steps the fail-safe watchdog by hand on fixture databases, a fake bus and a fake runner. Each
 * checkFailsafe call stands for the end of one period, and the frames on the bus show whether it
 * fell back. A client counts as alive when the alive word is non-zero at the check. The tests of
 * waitCheckPeriod run in real time, with a watchdog second of 10 ms.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "RegisterMap.h"
#include "TestStation.h"

using namespace std::chrono;
using namespace RegisterMap;

namespace {

class FailsafeWatchdogTest : public testing::Test {
protected:
    // Declared before the station, which is built from it and destroyed first.
    FixtureDatabases databases;  // fail-safe current 10, timeout 40, regbridgeCurrent 25
    TestStation test{databases};

    void SetUp() override
    {
        // Gives the first check of a test a sign of life; clearing the bus leaves only frames sent
        // from here on.
        test.modbus().setAliveWord(1);
        test.bus->clear();
    }
};

}

TEST_F(FailsafeWatchdogTest, CheckPeriodFollowsTheTimeout)
{
    struct Case {
        int timeout;
        int period;
    };
    // The period is half the timeout, rounded up, and at least 3: 7 gives 4 and 21 gives 11, while
    // 4 and -1 are both raised to 3.
    const Case cases[] = {{20, 10}, {7, 4}, {5, 3}, {4, 3}, {-1, 3}, {60, 30}, {21, 11}};
    for (const Case &c : cases) {
        test.receive(setting("failsafeTimeout", c.timeout));
        test.station->checkFailsafe();
        EXPECT_EQ(test.station->chargePointData().failsafeCheckPeriod, c.period) << c.timeout;
    }
}

TEST_F(FailsafeWatchdogTest, SecondSilentCheckFallsBackUntilTheAgentEchoes)
{
    test.station->checkFailsafe();  // the word set at start
    test.station->checkFailsafe();  // first silent check
    EXPECT_TRUE(test.bus->frames().empty());

    // The second and third silent checks each send the fallback, as no echo has come in between.
    // Its value is the fixture's fail-safe current, 10, in place of 25.
    test.station->checkFailsafe();
    test.station->checkFailsafe();
    const std::string fallback = setting("regbridgeCurrent", 10);
    EXPECT_EQ(test.bus->frames(), (std::vector<std::string>{fallback, fallback}));
    EXPECT_TRUE(test.runner->commands.empty());  // no client connected

    // With the echo the stored current equals the fail-safe current, so further silence sends
    // nothing.
    test.receive(setting("regbridgeCurrent", 10));
    test.bus->clear();
    test.station->checkFailsafe();
    EXPECT_TRUE(test.bus->frames().empty());
    EXPECT_EQ(test.modbus().holdingRegister(ALIVE_WORD), 0);
}

TEST_F(FailsafeWatchdogTest, AnyNonZeroWriteKeepsTheClientAlive)
{
    // Read as a signed 16-bit number 0xffff is -1, so a test for values above zero would miss it.
    const uint16_t words[] = {1, 0xffff, 42};
    for (uint16_t word : words) {
        test.station->checkFailsafe();
        test.modbus().setHoldingRegister(word, ALIVE_WORD);
    }
    // Uses up the 42 written in the loop's last round.
    test.station->checkFailsafe();
    test.station->checkFailsafe();  // silent once: flagged only
    EXPECT_TRUE(test.bus->frames().empty());
    // Without this write the last check below would be the second silent one in a row and would
    // send.
    test.modbus().setHoldingRegister(1, ALIVE_WORD);
    test.station->checkFailsafe();
    test.station->checkFailsafe();  // silent once again after a sign of life
    EXPECT_TRUE(test.bus->frames().empty());
}

TEST_F(FailsafeWatchdogTest, WakesDuringTheWaitDoNotCutThePeriodShort)
{
    test.receive(setting("failsafeTimeout", 4));  // period 3 watchdog seconds of 10 ms
    test.station->checkFailsafe();
    std::thread waker([this] {
        // The wakes begin well inside the 30 ms wait; a wait that returned on the first of them
        // would end too early.
        for (int wake = 0; wake < 5; ++wake) {
            std::this_thread::sleep_for(milliseconds(3));
            test.modbus().failsafeWake().notify_all();
        }
    });
    auto started = steady_clock::now();
    test.station->waitCheckPeriod();
    EXPECT_GE(steady_clock::now() - started, milliseconds(30));
    waker.join();
}

TEST_F(FailsafeWatchdogTest, NewTimeoutDuringTheWaitSetsItsLength)
{
    // Fixture timeout 40: period 20 watchdog seconds of 10 ms.
    test.station->checkFailsafe();
    // The message comes while the first wait of 200 ms is running, and the wait must take up the
    // new period by itself.
    std::thread agent([this] {
        std::this_thread::sleep_for(milliseconds(10));
        test.receive(setting("failsafeTimeout", 200));  // period 100: 1 s
    });
    auto started = steady_clock::now();
    test.station->waitCheckPeriod();
    EXPECT_GE(steady_clock::now() - started, seconds(1));
    EXPECT_EQ(test.station->chargePointData().failsafeCheckPeriod, 100);
    agent.join();

    test.receive(setting("failsafeTimeout", 600));  // period 300: 3 s
    test.station->checkFailsafe();
    // Taken before the agent starts its 50 ms, which a slow start-up of the
    // wait would otherwise shorten.
    started = steady_clock::now();
    // The thread object can be reused only because it was joined above; assigning to a joinable
    // thread ends the program.
    agent = std::thread([this] {
        std::this_thread::sleep_for(milliseconds(50));
        test.receive(setting("failsafeTimeout", 4));  // period 3: already over
    });
    test.station->waitCheckPeriod();
    auto waited = steady_clock::now() - started;
    EXPECT_GE(waited, milliseconds(50));
    // The old period of 3 s must not be waited out once the shorter one has arrived.
    EXPECT_LT(waited, seconds(3));
    agent.join();
}
