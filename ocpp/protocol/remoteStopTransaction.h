// RemoteStopTransaction from the central system: read here, decided and
// answered by the charge point's core.
#pragma once

#include "requestHandler.h"

// Registered at start-up; it sends the answer.
using RemoteStopDecider = void (*)(const char *uniqueId, int transactionId);
void setRemoteStopDecider(RemoteStopDecider decider);

int remoteStopTransactionRequest(const RequestObject &request, const char *uniqueId);
