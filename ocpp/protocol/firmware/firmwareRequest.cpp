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

std::string locationForLog(const std::string &location)
{
    size_t scheme = location.find("://");
    if (scheme == std::string::npos)
        return location;
    size_t authority = scheme + 3;
    size_t end = location.find_first_of("/?#", authority);
    size_t at = location.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < authority)
        return location;
    return location.substr(0, authority) + "***" + location.substr(at);
}
