// The timed side of the session: Heartbeats at the interval the boot answer
// gives, and a Pending boot sent again once that interval has passed.
#include "linkStation.h"

using namespace std::chrono_literals;

namespace {

const auto bootWait = 40s;

double recordTime(const harness::CentralSystem::Record &record)
{
    return record.value("time", 0.0);
}

class Heartbeat : public LinkStation {
protected:
    // Waits until count calls of the action were made; returns them.
    std::vector<harness::CentralSystem::Record> waitForCalls(const std::string &action, size_t count,
                                                             std::chrono::milliseconds timeout)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        std::vector<harness::CentralSystem::Record> calls = callsOf(action);
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            central.waitFor([](const auto &) { return true; }, 500ms, central.records().size());
            calls = callsOf(action);
        }
        return calls;
    }
};

}  // namespace

TEST_F(Heartbeat, HeartbeatsFollowTheIntervalOfTheBootAnswer)
{
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 2;
    startStation(options);
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s));
    // The first Heartbeat follows the boot at once; the tick's count runs on its own.
    std::vector<harness::CentralSystem::Record> beats = waitForCalls("Heartbeat", 5, 20s);
    ASSERT_GE(beats.size(), 5u) << logText();
    for (size_t i = 2; i < beats.size(); i++) {
        double gap = recordTime(beats[i]) - recordTime(beats[i - 1]);
        EXPECT_GT(gap, 1.0) << "Heartbeat " << i;
        EXPECT_LT(gap, 3.5) << "Heartbeat " << i;
    }
    EXPECT_FALSE(waitForLog("heartbeat resend|heartbeat error", 0ms));
    expectNoValidationFailures();
}

TEST_F(Heartbeat, PendingBootIsSentAgainAfterItsInterval)
{
    harness::CentralSystem::Options options;
    options.bootStatus = "Pending";
    options.heartbeatInterval = 3;
    startStation(options);
    std::vector<harness::CentralSystem::Record> boots = waitForCalls("BootNotification", 2, bootWait + 10s);
    ASSERT_EQ(boots.size(), 2u) << logText();
    double gap = recordTime(boots[1]) - recordTime(boots[0]);
    EXPECT_GT(gap, 2.5);
    EXPECT_LT(gap, 6.0);
    EXPECT_TRUE(callsOf("Heartbeat").empty());
    // Once accepted the station stops asking and starts its Heartbeats.
    size_t before = logLines();
    central.setAnswer("BootNotification", {{"status", "Accepted"},
                                           {"currentTime", "2030-01-02T03:04:05Z"},
                                           {"interval", 3}});
    ASSERT_TRUE(waitForLogFrom(before, "BootStatus: 0", 10s)) << logText();
    ASSERT_TRUE(central.waitForCall("Heartbeat", 5s)) << logText();
    expectNoValidationFailures();
}
