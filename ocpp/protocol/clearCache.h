// ClearCache from the central system: the authorisation cache is emptied.
#pragma once

#include "requestHandler.h"

int clearCacheRequest(const RequestObject &request, const char *uniqueId);
