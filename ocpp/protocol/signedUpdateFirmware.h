// SignedUpdateFirmware: as UpdateFirmware, with an image signed by a
// certificate that a manufacturer root of the store vouches for.
#pragma once

#include "requestHandler.h"

int signedUpdateFirmwareRequest(const RequestObject &request, const char *uniqueId);
