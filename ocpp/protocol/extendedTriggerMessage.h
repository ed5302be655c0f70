// ExtendedTriggerMessage from the central system: answered at once, then the
// requested message is sent (a signing request among them).
#pragma once

#include "requestHandler.h"

int extendedTriggerMessageRequest(const RequestObject &request, const char *uniqueId);
