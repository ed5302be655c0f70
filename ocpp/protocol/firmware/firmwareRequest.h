// The firmware update the central system asked for last, kept for the
// download worker. The flags that drive it are in PendingCommandState.
#pragma once

#include <ctime>
#include <string>

#include "link/frameRedaction.h"

struct FirmwareRequest {
    std::string location;          // as decoded from the request, never cut
    std::string retrieveDate;      // as received; goes with "firmwareUpdate"
    time_t retrieveAt = 0;         // not downloaded before this instant
    bool signedUpdate = false;     // the image must carry signature by software_new.crt
    std::string signature;         // Base64
};

// Replaces the request and raises the download flags (attempts start at 0).
void startFirmwareRequest(const FirmwareRequest &request, int retries, int retryInterval);
FirmwareRequest currentFirmwareRequest();

// The image, and the signing certificate of a signed update.
std::string firmwareImagePath();
std::string firmwareCertificatePath();
