// GetLocalListVersion from the central system: the version of the local list
// the smart-charging service keeps.
#pragma once

#include "requestHandler.h"

int getLocalListVersionRequest(const RequestObject &request, const char *uniqueId);
