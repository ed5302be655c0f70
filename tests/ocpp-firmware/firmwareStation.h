// A station booted against the strict central system for the firmware
// download tests. An UpdateFirmware whose location is written with escapes
// goes as a raw frame, so that it keeps them; the tests look at the statuses
// that reach the central system, the image on the station and the agent's bus.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class FirmwareStation : public TransactionStation {
protected:
    // UpdateFirmware with the location as written (JSON text, quotes and escapes
    // included) and the further members; expects the empty answer. Returns the
    // record mark before the request.
    size_t updateFirmware(const std::string &writtenLocation, const nlohmann::json &more = nlohmann::json::object());
    // The statuses of the FirmwareStatusNotifications after record from.
    std::vector<std::string> firmwareStatuses(size_t from) const;
    // Waits until the statuses after record from end in "Downloaded" or
    // "DownloadFailed" for the count-th time; returns them all.
    std::vector<std::string> statusesUntilOutcome(size_t from, int count = 1,
                                                  std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // The record of the first FirmwareStatusNotification with this status after record from.
    std::optional<nlohmann::json> firmwareStatusRecord(size_t from, const std::string &status) const;
    // "firmwareUpdate" messages the program sent to the agent after frame from.
    size_t firmwareUpdatesSent(size_t from) const;
    // Expects the statuses after record from to be "Downloading" and
    // "DownloadFailed" for each failed attempt before the last, then
    // "Downloading" and "Downloaded", with the image byte-equal and one more
    // "firmwareUpdate" on the bus, or "DownloadFailed" and no image. Removes the image.
    void expectOutcome(size_t from, bool downloaded, const std::string &image, int attempts = 1);
    // Every "firmwareUpdate" so far was for a download expectOutcome saw.
    void expectFirmwareUpdatesOnlyForDownloads() const;

    // An image of this many bytes, every byte value in it.
    static std::string image(size_t size);
    // The downloaded image on the station; nullopt when there is none.
    static std::optional<std::string> imageOnStation();
    static void removeImage();

    // As the fixture's own, but the answers to raw requests, which the central
    // system cannot match to a call of its own, are no failure.
    void expectNoValidationFailures();

private:
    std::vector<std::string> rawRequests_;
    size_t downloads_ = 0;
};
