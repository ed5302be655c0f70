// ChangeConfiguration from the central system: the key's change rules decide
// the answer (see config/configChange.h).
#pragma once

#include "requestHandler.h"

int changeConfigurationRequest(const RequestObject &request, const char *uniqueId);
