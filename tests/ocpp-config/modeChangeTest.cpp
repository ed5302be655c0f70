// The authorisation mode changed on the web configuration: leaving ocppList
// closes the session with the central system (the program restarts through
// the service manager and stays off it), coming back opens a new one with a
// new BootNotification.
#include "configStation.h"
#include "station_files.h"

#include <algorithm>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto waitTimeout = 20s;
// The watch opens a session within 35 s of the mode being ocppList again.
const auto reopenTimeout = 60s;

class ModeChange : public ConfigStation {
protected:
    static size_t restartsRequested()
    {
        std::vector<std::string> commands = harness::commandsLog();
        return std::count(commands.begin(), commands.end(), "systemctl restart ocpp");
    }
    size_t connects(size_t from) const
    {
        std::vector<json> records = central.records();
        return std::count_if(records.begin() + std::min(from, records.size()), records.end(),
                             [](const json &r) { return r.value("event", "") == "connect"; });
    }
};

}  // namespace

TEST_F(ModeChange, LeavingOcppClosesTheSessionAndComingBackOpensANewOne)
{
    startOnline();
    // Run as the service manager runs it, so that its restart is a real one.
    ASSERT_EQ(restartOcpp({harness::sourcePath("station-sim/supervise"), "ocpp", "--",
                           harness::binaryPath("ocpp/ocpp")}),
              "NQX36-AUTH");
    ASSERT_TRUE(station.webconfig->waitForSubscribers(2, waitTimeout));

    size_t from = mark();
    size_t lines = logMark();
    size_t restarts = restartsRequested();
    station.webconfig->update({{fixtures::Db::Webconfig, "authorizationMode", "mode", "acceptAll"}}, "ocppUpdate");
    EXPECT_TRUE(eventually([&] { return restartsRequested() == restarts + 1; }, waitTimeout));
    EXPECT_TRUE(central.waitFor([](const json &r) { return r.value("event", "") == "disconnect"; }, waitTimeout, from))
        << "the session stayed open";
    ASSERT_TRUE(logSince(lines, "Column mode\\(0\\): 'acceptAll'", waitTimeout));
    ASSERT_TRUE(station.webconfig->waitForSubscribers(3, waitTimeout));

    // Off OCPP the new program passes the point where it would open its session without opening it.
    EXPECT_TRUE(logSince(lines, "Current Limit file failed to open|CurrentLimit_arr", reopenTimeout));
    size_t off = mark();
    size_t offLines = logMark();
    EXPECT_EQ(connects(from), 0u);

    station.webconfig->update({{fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"}}, "ocppUpdate");
    EXPECT_TRUE(logSince(offLines, "Column mode\\(0\\): 'ocppList'", waitTimeout));
    EXPECT_EQ(acceptedBootSince(off, offLines, reopenTimeout), "NQX36-AUTH") << "no new session";
    EXPECT_EQ(restartsRequested(), restarts + 1) << "coming back needs no restart";
    expectNoValidationFailures();
}
