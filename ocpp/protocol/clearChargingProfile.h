// ClearChargingProfile from the central system: the smart-charging service
// holds the profiles, so the request goes to it and its reply is the answer.
#pragma once

#include "requestHandler.h"

int clearChargingProfileRequest(const RequestObject &request, const char *uniqueId);
