// DataTransfer from the central system: no vendor data is understood, so
// every request is answered Rejected.
#pragma once

int dataTransferRequest(const char *payload, const char *uniqueId);

// Always Rejected.
void dataTransferResponse(const char *uniqueId);
