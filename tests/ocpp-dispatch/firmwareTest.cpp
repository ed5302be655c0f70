// The central system updates the station's firmware: the image comes from a
// loopback file server, the statuses reach the central system, and the
// agent hears "firmwareUpdate" only for a complete image.
#include <fstream>
#include <sstream>

#include "requestStation.h"
#include "loopbackFileServer.h"

using namespace std::chrono_literals;

namespace {

const char imagePath[] = "/var/lib/holmak/hmi_OTA.update";

// The pattern repeats every 251 bytes, which does not divide the usual block sizes, so a lost or
// doubled block shows up. With 4096 bytes missing, the data would go on with 80 where 0 belongs,
// as 4096 % 251 is 80.
std::string imageBytes()
{
    std::string bytes;
    for (int i = 0; i < 300000; i++)
        bytes += static_cast<char>(i % 251);
    return bytes;
}

// Gives an empty string when the file cannot be opened, which then differs from the image.
std::string fileText(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Firmware : public RequestStation {
protected:
    // The status of the next FirmwareStatusNotification after record from.
    std::string nextFirmwareStatus(size_t &from)
    {
        auto call = central.waitForCall("FirmwareStatusNotification", 30s, from);
        if (!call)
            return "<none>";
        // waitForCall() returns the record but not its place, so it is looked up again to move
        // from just past it. Without that step the next call would return the same status once
        // more.
        auto records = central.records();
        for (size_t i = from; i < records.size(); i++) {
            if (records[i] == *call) {
                from = i + 1;
                break;
            }
        }
        return (*call)["params"]["status"];
    }
};

}  // namespace

TEST_F(Firmware, ImageIsDownloadedAndReported)
{
    LoopbackFileServer server(imageBytes());
    startAndBoot();
    size_t from = central.records().size();
    // The retrieve date is long past, so the station has no reason to wait before downloading.
    central.call("UpdateFirmware", {{"location", server.url("/break")}, {"retrieveDate", "2020-01-01T00:00:00Z"}},
                 "update");
    EXPECT_EQ(nextFirmwareStatus(from), "Downloading") << logText();
    EXPECT_EQ(nextFirmwareStatus(from), "Downloaded") << logText();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 300000 bytes.
    EXPECT_TRUE(fileText(imagePath) == imageBytes());
    EXPECT_TRUE(agent.waitFor(standins::receivedFrom("OCPP1.6", "firmwareUpdate"), 5s));

    central.call("UpdateFirmware", {{"location", server.url("/missing")}, {"retrieveDate", "2020-01-01T00:00:00Z"}},
                 "missing");
    EXPECT_EQ(nextFirmwareStatus(from), "Downloading");
    EXPECT_EQ(nextFirmwareStatus(from), "DownloadFailed") << logText();
    // The first download left a complete image at this path, so the failed one must also clear
    // away the old file.
    std::ifstream gone(imagePath);
    EXPECT_FALSE(gone.good());

    size_t beforeInstall = central.records().size();
    agent.broadcast(R"({"type":"FirmwareUpdateStatus","status":"Installing"})");
    // from advances with each status, while beforeInstall stays put for the StatusNotification,
    // which may arrive before or after "Installing".
    from = beforeInstall;
    EXPECT_EQ(nextFirmwareStatus(from), "Installing") << logText();
    auto unavailable = central.waitFor(
        [](const auto &r) {
            return r.value("event", "") == "call" && r.value("method", "") == "StatusNotification" &&
                   r["params"]["status"] == "Unavailable" && r["params"]["connectorId"] == 1;
        },
        10s, beforeInstall);
    EXPECT_TRUE(unavailable) << logText();
    agent.broadcast(R"({"type":"FirmwareUpdateStatus","status":"InstallationFailed"})");
    EXPECT_EQ(nextFirmwareStatus(from), "InstallationFailed") << logText();
    expectNoValidationFailures();
}
