// TriggerMessage from the central system: answered at once, then the
// requested message is sent.
#pragma once

#include "requestHandler.h"

int triggerMessageRequest(const RequestObject &request, const char *uniqueId);
