// DataTransfer from the central system: no vendor data is understood, so
// every request is answered Rejected.
#pragma once

#include "requestHandler.h"

int dataTransferRequest(const RequestObject &request, const char *uniqueId);

// Always Rejected.
void dataTransferResponse(const char *uniqueId);
