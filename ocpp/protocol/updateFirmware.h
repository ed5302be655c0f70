// UpdateFirmware: the central system names an image to download and install.
#pragma once

#include "requestHandler.h"

int updateFirmwareRequest(const RequestObject &request, const char *uniqueId);
