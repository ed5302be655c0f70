// CALLERROR answers to central-system requests the charge point cannot handle.
#pragma once

// Queues [4,"id","errorCode","description",{}] for the request uniqueId.
void callErrorResponse(const char *uniqueId, const char *errorCode, const char *description);
