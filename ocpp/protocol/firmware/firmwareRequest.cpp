/*
 * Keeps one copy of the latest firmware request behind its own mutex and raises the download flags
 * under stateLock. The request is stored before the flags go up, so a worker that sees
 * firmwareUpdatePending finds the new request in place.
 */
#include "firmware/firmwareRequest.h"

#include <mutex>

#include "records/records.h"
#include "station/stationPaths.h"

namespace {
std::mutex requestLock;
FirmwareRequest lastRequest;
}  // namespace

void startFirmwareRequest(const FirmwareRequest &request, int retries, int retryInterval)
{
    {
        // This scope releases requestLock before stateLock is taken, so the two are not held
        // together.
        std::lock_guard<std::mutex> hold(requestLock);
        lastRequest = request;
    }
    std::lock_guard<std::mutex> hold(stateLock);
    PendingCommandState &p = pendingCommandState;
    p.firmwareRetries = retries;
    p.firmwareRetryInterval = retryInterval;
    p.firmwareAttempts = 0;
    p.firmwareUpdatePending = 1;
    p.firmwareRetryWanted = 1;
}

FirmwareRequest currentFirmwareRequest()
{
    std::lock_guard<std::mutex> hold(requestLock);
    return lastRequest;
}

std::string firmwareImagePath()
{
    return holmakPath("hmi_OTA.update");
}

std::string firmwareCertificatePath()
{
    return holmakPath("software_new.crt");
}
