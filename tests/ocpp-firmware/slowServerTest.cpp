// A server that trickles the image a few bytes at a time: meanwhile the
// station goes on with its heartbeats and stops a transaction on unplug, and
// a slow attempt that breaks is retried as Retries and RetryInterval say.
#include "firmwareStation.h"
#include "loopbackFileServer.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class SlowServer : public FirmwareStation {
protected:
    void startWithHeartbeatsEveryTwoSeconds()
    {
        harness::CentralSystem::Options options;
        options.heartbeatInterval = 2;
        startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "0"}}, options);
    }
};

std::string quoted(const std::string &text) { return json(text).dump(); }

}  // namespace

TEST_F(SlowServer, HeartbeatsAndAnUnplugGoOnWhileTheImageTrickles)
{
    const std::string bytes = image(40000);
    LoopbackFileServer server(bytes);
    server.setTrickle(400, 100ms);
    // Held half-way, the download is sure to run on while the test looks.
    server.holdTrickleAt(bytes.size() / 2);
    startWithHeartbeatsEveryTwoSeconds();
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, 10s));
    json start = chargeWith("CARD1");
    ASSERT_FALSE(start.empty());

    size_t from = updateFirmware(quoted(server.url("/trickle")));
    ASSERT_TRUE(eventually([&] { return server.trickledTo() == bytes.size() / 2; }, 30s))
        << "the image did not trickle to its hold";
    size_t held = mark();
    station.agent.pullCable();
    json stop = nextCall("StopTransaction", held, 20s);
    EXPECT_EQ(stop["params"]["reason"], "EVDisconnected");
    EXPECT_EQ(stop["params"]["transactionId"], answeredTransactionId(start["messageId"]));
    EXPECT_TRUE(eventually([&] { return calls("Heartbeat", held).size() >= 2; }, 15s)) << "heartbeats stalled";
    EXPECT_EQ(firmwareStatuses(from), std::vector<std::string>({"Downloading"}));
    EXPECT_EQ(server.trickledTo(), bytes.size() / 2) << "the download was not running all along";

    server.releaseTrickle();
    expectOutcome(from, true, bytes);
    expectNoValidationFailures();
}

TEST_F(SlowServer, ABrokenSlowDownloadIsRetriedAsRetriesAndRetryIntervalSay)
{
    const std::string bytes = image(16000);
    LoopbackFileServer server(bytes);
    server.setTrickle(800, 100ms);
    startWithHeartbeatsEveryTwoSeconds();
    struct Case {
        const char *name;
        bool wholeOnRetry;  // the server sends all of the image to the retry
    } cases[] = {
        {"cut at the middle every time", false},
        {"whole on the retry", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.redirect("/slow", "/trickleCut");
        int rangesBefore = server.rangeRequests();
        size_t from = updateFirmware(quoted(server.url("/slow")), {{"retries", 1}, {"retryInterval", 3}});
        EXPECT_EQ(statusesUntilOutcome(from), std::vector<std::string>({"Downloading", "DownloadFailed"}));
        if (c.wholeOnRetry)
            server.redirect("/slow", "/trickle");
        expectOutcome(from, c.wholeOnRetry, bytes, 2);
        // Each broken attempt resumed twice from the middle, where the server sends nothing more;
        // a resumed transfer asks for the range at /slow and again where it is sent.
        EXPECT_EQ(server.rangeRequests() - rangesBefore, 2 * (c.wholeOnRetry ? 2 : 4));
        if (!c.wholeOnRetry)
            EXPECT_TRUE(station.waitForLog("firmware update dropped after 2 attempts", 10s));
        std::vector<json> notifications = calls("FirmwareStatusNotification", from);
        ASSERT_EQ(notifications.size(), 4u);
        double wait = notifications[2]["time"].get<double>() - notifications[1]["time"].get<double>();
        EXPECT_GE(wait, 2.5) << "the retry came before RetryInterval";
        double first = notifications[0]["time"].get<double>(), last = notifications[3]["time"].get<double>();
        size_t beats = 0;
        for (const json &beat : calls("Heartbeat", from))
            beats += beat["time"].get<double>() > first && beat["time"].get<double>() < last ? 1 : 0;
        EXPECT_GE(beats, 2u) << "heartbeats stalled over " << last - first << " s of attempts";
    }
    expectFirmwareUpdatesOnlyForDownloads();
    expectNoValidationFailures();
}
