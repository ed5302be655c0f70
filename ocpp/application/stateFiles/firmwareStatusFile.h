// FirmwareUpdateStatusFile.json: the firmware status, reported after the next boot.
#pragma once

#include <string>

void writeFirmwareUpdateStatus(const std::string &status);
// Sets the firmware status text of the station (empty when no file).
void readFirmwareUpdateStatus();
