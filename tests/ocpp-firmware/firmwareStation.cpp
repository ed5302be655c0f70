#include "firmwareStation.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char imagePath[] = "/var/lib/holmak/hmi_OTA.update";

bool isOutcome(const std::string &status) { return status == "Downloaded" || status == "DownloadFailed"; }

bool isFirmwareStatus(const json &record)
{
    return record.value("event", "") == "call" && !record.value("outbound", false) &&
           record.value("method", "") == "FirmwareStatusNotification";
}

}  // namespace

size_t FirmwareStation::updateFirmware(const std::string &writtenLocation, const json &more)
{
    static int requests = 0;
    std::string id = "firmware-" + std::to_string(++requests);
    json members = {{"retrieveDate", "2020-01-01T00:00:00Z"}};
    members.update(more);
    json location = json::parse(writtenLocation);
    size_t from = mark();
    if (location.dump() == writtenLocation) {
        // Written plainly: the strict central system checks request and answer.
        members["location"] = location;
        central.call("UpdateFirmware", members, id);
        auto answer = central.waitFor([&](const json &record) { return record.value("tag", "") == id; }, 10s, from);
        EXPECT_TRUE(answer && (*answer)["result"] == json::object()) << (answer ? answer->dump() : "no answer");
        return from;
    }
    rawRequests_.push_back(id);
    std::string rest = members.dump();
    std::string frame =
        "[2,\"" + id + "\",\"UpdateFirmware\",{\"location\":" + writtenLocation + "," + rest.substr(1) + "]";
    central.sendRaw(frame);
    auto answer = central.waitFor(
        [&](const json &record) {
            return record.value("event", "") == "message" && !record.value("outbound", true) &&
                   json::parse(record.value("message", ""), nullptr, false) == json::array({3, id, json::object()});
        },
        10s, from);
    EXPECT_TRUE(answer) << "no empty answer to " << frame;
    return from;
}

std::vector<std::string> FirmwareStation::firmwareStatuses(size_t from) const
{
    std::vector<std::string> statuses;
    for (const json &call : calls("FirmwareStatusNotification", from))
        statuses.push_back(call["params"].value("status", ""));
    return statuses;
}

std::vector<std::string> FirmwareStation::statusesUntilOutcome(size_t from, int count,
                                                               std::chrono::milliseconds timeout)
{
    std::vector<std::string> statuses;
    eventually(
        [&] {
            statuses = firmwareStatuses(from);
            return std::count_if(statuses.begin(), statuses.end(), isOutcome) >= count;
        },
        timeout);
    return statuses;
}

std::optional<json> FirmwareStation::firmwareStatusRecord(size_t from, const std::string &status) const
{
    std::vector<json> records = central.records();
    for (size_t i = from; i < records.size(); i++)
        if (isFirmwareStatus(records[i]) && records[i]["params"].value("status", "") == status)
            return records[i];
    return std::nullopt;
}

size_t FirmwareStation::firmwareUpdatesSent(size_t from) const
{
    std::vector<standins::Frame> frames = station.agent.frames();
    size_t sent = 0;
    for (size_t i = from; i < frames.size(); i++)
        sent += standins::receivedFrom("OCPP1.6", "firmwareUpdate")(frames[i]) ? 1 : 0;
    return sent;
}

void FirmwareStation::expectOutcome(size_t from, bool downloaded, const std::string &image, int attempts)
{
    std::vector<std::string> expected;
    for (int attempt = 1; attempt <= attempts; attempt++) {
        expected.push_back("Downloading");
        expected.push_back(downloaded && attempt == attempts ? "Downloaded" : "DownloadFailed");
    }
    EXPECT_EQ(statusesUntilOutcome(from, attempts), expected);
    if (downloaded) {
        downloads_++;
        EXPECT_TRUE(imageOnStation() == image) << "the image is not the server's";
        EXPECT_TRUE(eventually([&] { return firmwareUpdatesSent(0) >= downloads_; })) << "no firmwareUpdate";
    } else {
        EXPECT_FALSE(imageOnStation()) << "an image after a failed download";
    }
    removeImage();
}

void FirmwareStation::expectFirmwareUpdatesOnlyForDownloads() const
{
    EXPECT_EQ(firmwareUpdatesSent(0), downloads_);
}

std::string FirmwareStation::image(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
    return bytes;
}

std::optional<std::string> FirmwareStation::imageOnStation()
{
    std::ifstream in(imagePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void FirmwareStation::removeImage() { unlink(imagePath); }

void FirmwareStation::expectNoValidationFailures()
{
    for (const json &failure : central.validationFailures()) {
        json message = json::parse(failure.value("message", ""), nullptr, false);
        bool rawAnswer = failure.value("event", "") == "badMessage" && message.is_array() && message.size() == 3 &&
                         message[0] == 3 && message[1].is_string() &&
                         std::find(rawRequests_.begin(), rawRequests_.end(), message[1]) != rawRequests_.end();
        if (!rawAnswer)
            ADD_FAILURE() << "validation failure: " << failure.dump();
    }
}
