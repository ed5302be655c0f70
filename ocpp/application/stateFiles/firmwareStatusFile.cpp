/*
 * Carries the firmware status text over a restart. Writing changes only the file; reading fills
 * stationBusIdentity, which is emptied first so that no earlier text remains when the file gives
 * none.
 */
#include "stateFiles/firmwareStatusFile.h"

#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "stateFiles/stateFile.h"
#include "station/stationPaths.h"

static const size_t fileCapacity = 128;
static const unsigned tokenCapacity = 16;
static const size_t statusCapacity = 31;
static const char *const memberNames[] = {"firmwareStatus", nullptr};

static std::string firmwareStatusPath()
{
    return holmakPath("FirmwareUpdateStatusFile.json");
}

void writeFirmwareUpdateStatus(const std::string &status)
{
    // A status of 40 characters is stored as its first 31; reading applies the same cut.
    std::string cut = status.substr(0, statusCapacity);
    writeStateObject(firmwareStatusPath(), fileCapacity, true, [&] { jwAddString("firmwareStatus", cut.c_str()); });
}

static void applyFirmwareStatus(int, const std::string &value)
{
    std::lock_guard<std::mutex> guard(stateLock);
    copyText(stationBusIdentity.firmwareUpdateStatus, value.substr(0, statusCapacity).c_str());
}

void readFirmwareUpdateStatus()
{
    // The guard below must end before the file is read: applyFirmwareStatus locks stateLock again,
    // and a std::mutex locked twice by one thread can hang.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "FirmwareUpdateStatus File Reading:\n");
    {
        std::lock_guard<std::mutex> guard(stateLock);
        copyText(stationBusIdentity.firmwareUpdateStatus, "");
    }
    readStateMembers(firmwareStatusPath(), fileCapacity, tokenCapacity, "FirmwareUpdateStatusFile.json failed to open.\n",
                     memberNames, applyFirmwareStatus);
}
