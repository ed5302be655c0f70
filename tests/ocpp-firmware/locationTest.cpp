// Where the central system may put an image and how its server may answer:
// each location as the request writes it gives its statuses at the central
// system, the image byte-equal or absent, and "firmwareUpdate" on the bus only
// for a complete image.
#include "firmwareStation.h"
#include "loopbackFileServer.h"

#include <ctime>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class FirmwareLocations : public FirmwareStation {};

std::string quoted(const std::string &text) { return json(text).dump(); }

// As some central systems write it: every "/" as "\/" and every "&" as "\u0026".
std::string escaped(const std::string &text)
{
    std::string written = "\"";
    for (char c : text)
        written += c == '/' ? "\\/" : c == '&' ? "\\u0026" : std::string(1, c);
    return written + "\"";
}

std::string dateIn(std::chrono::seconds from)
{
    time_t at = time(nullptr) + from.count();
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", gmtime(&at));
    return text;
}

}  // namespace

TEST_F(FirmwareLocations, EachFormAndServerAnswerGivesItsOutcome)
{
    const std::string bytes = image(200000);
    LoopbackFileServer server(bytes);
    startOnline();
    const std::string port = std::to_string(server.port());
    // A pre-signed URL: its query is far over 127 characters and must reach the server whole.
    const std::string signedQuery =
        "X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=station%2F20261227%2Feu&X-Amz-Expires=600&X-Amz-Signature=" +
        std::string(512, 'c');
    struct Case {
        const char *name;
        std::string written;  // the location member as the request writes it
        bool downloaded;
        std::string target;  // what the server is asked for last; empty: the server hears nothing
    } cases[] = {
        {"escaped slashes", escaped(server.url("/image")), true, "/image"},
        {"pre-signed, escaped, over 127 characters", escaped(server.url("/image?" + signedQuery)), true,
         "/image?" + signedQuery},
        {"redirect on the same scheme", quoted(server.url("/toImage")), true, "/image"},
        {"server ignores ranges", quoted(server.url("/norange")), true, "/norange"},
        {"server error 500", quoted(server.url("/error")), false, "/error"},
        {"redirect to file://", quoted(server.url("/toFile")), false, "/toFile"},
        {"file://", quoted("file:///etc/hostname"), false, ""},
        {"another scheme to the same server", quoted("gopher://127.0.0.1:" + port + "/image"), false, ""},
        {"nothing listening", quoted("http://127.0.0.1:1/image"), false, ""},
        {"user and password in the location", quoted("http://fwuser:s3cr3t-pass@127.0.0.1:" + port + "/image"), true,
         "/image"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int requestsBefore = server.requests();
        expectOutcome(updateFirmware(c.written), c.downloaded, bytes);
        if (c.target.empty())
            EXPECT_EQ(server.requests(), requestsBefore);
        else
            EXPECT_EQ(server.lastTarget(), c.target);
    }
    // The last case downloaded, after every failed one had ended.
    expectFirmwareUpdatesOnlyForDownloads();
    EXPECT_FALSE(station.waitForLog("s3cr3t-pass|fwuser", 0ms)) << "the user-info is logged";
    expectNoValidationFailures();
}

TEST_F(FirmwareLocations, AttemptsWaitForTheRetrieveDateThenFollowRetries)
{
    const std::string bytes = image(50000);
    LoopbackFileServer server(bytes);
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 2;
    startOnline({}, options);

    // Not before the retrieve date: the image comes after it and the agent hears that date.
    std::string date = dateIn(8s);
    time_t due = time(nullptr) + 8;
    size_t agentFrom = station.agent.frameCount();
    size_t from = updateFirmware(quoted(server.url("/image")), {{"retrieveDate", date}});
    EXPECT_EQ(statusesUntilOutcome(from), std::vector<std::string>({"Downloading", "Downloaded"}));
    auto downloaded = firmwareStatusRecord(from, "Downloaded");
    ASSERT_TRUE(downloaded);
    EXPECT_GE((*downloaded)["time"].get<double>(), static_cast<double>(due - 1)) << "downloaded before " << date;
    auto update = station.agent.waitFor(standins::receivedFrom("OCPP1.6", "firmwareUpdate"), 10s, agentFrom);
    ASSERT_TRUE(update);
    json data = json::parse(update->body)["data"];
    EXPECT_EQ(data, json({{"retrieveDate", date}, {"location", "/var/lib/holmak/hmi_OTA.update"}}));

    // Retries 2: three attempts, each of a transfer and two resumed ones, RetryInterval apart, then none.
    removeImage();
    int requestsBefore = server.requests();
    from = updateFirmware(quoted(server.url("/missing")), {{"retries", 2}, {"retryInterval", 4}});
    EXPECT_EQ(statusesUntilOutcome(from, 3, 90s),
              std::vector<std::string>(
                  {"Downloading", "DownloadFailed", "Downloading", "DownloadFailed", "Downloading", "DownloadFailed"}));
    EXPECT_TRUE(station.waitForLog("firmware update dropped after 3 attempts", 10s));
    std::vector<json> notifications = calls("FirmwareStatusNotification", from);
    ASSERT_EQ(notifications.size(), 6u);
    for (size_t failed = 1; failed + 1 < notifications.size(); failed += 2) {
        double gap = notifications[failed + 1]["time"].get<double>() - notifications[failed]["time"].get<double>();
        EXPECT_GE(gap, 3.5) << "retry " << failed / 2 + 1 << " came before RetryInterval";
    }
    EXPECT_EQ(server.requests() - requestsBefore, 9);
    EXPECT_FALSE(imageOnStation());
    // Three heartbeats span more than a RetryInterval: no attempt follows the last.
    size_t dropped = mark();
    EXPECT_TRUE(eventually([&] { return calls("Heartbeat", dropped).size() >= 3; }, 20s));
    EXPECT_EQ(firmwareStatuses(from).size(), 6u);
    expectNoValidationFailures();
}
