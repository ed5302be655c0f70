// RemoteStartTransaction from the central system: read here, decided by the
// charge point's core, which answers; a TxProfile that comes with an accepted
// start goes on to the smart-charging service.
#pragma once

#include "requestHandler.h"

// Registered at start-up: the decision, true when accepted; it sends the answer.
using RemoteStartDecider = bool (*)(const char *uniqueId, const char *idTag, int connectorId);
void setRemoteStartDecider(RemoteStartDecider decider);

int remoteStartTransactionRequest(const RequestObject &request, const char *uniqueId);
