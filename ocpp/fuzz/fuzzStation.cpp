/*
 * Gives the fuzz targets a station in one temporary directory per process. The first reset builds
 * it, and each reset renews the records and the outgoing queue.
 */
#include "fuzzStation.h"

#include <cstdlib>
#include <filesystem>

#include "link/senderRingBuffer.h"
#include "station/stationPaths.h"
#include "testSupport.h"

namespace {

std::string stationRoot;

void removeStationRoot()
{
    std::error_code ignored;
    // The error_code form reports failure without throwing, which matters in an exit handler.
    std::filesystem::remove_all(stationRoot, ignored);
}

void prepareOnce()
{
    char pattern[] = "/tmp/ocpp-fuzz.XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    stationRoot = pattern;
    atexit(removeStationRoot);
    StationPaths &paths = stationPaths();
    paths.holmakDir = paths.systemDir = paths.dataPartitionDir = paths.logDir = stationRoot;
    installFakeSeams();
    captureRoutingFrames();
    captureSmartFrames();
}

}  // namespace

void resetFuzzStation()
{
    static bool prepared = false;
    if (!prepared) {
        prepareOnce();
        prepared = true;
    }
    resetRecords(1);
    initializeSenderRingBuffer();
    // Taking the captured frames and ignoring them empties the capture before the next input.
    takeRoutingFrames();
    takeSmartFrames();
    installFakeSeams();
}

std::string fuzzText(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}
