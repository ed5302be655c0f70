// RemoteStartTransaction from the central system: read here, decided by the
// charge point's core, which answers; a TxProfile that comes with an accepted
// start goes on to the smart-charging service.
#pragma once

#include "requestHandler.h"

// Registered at start-up: the decision (true when accepted; it sends the
// answer) and the forwarding of the request object to the service (0 when sent).
using RemoteStartDecider = bool (*)(const char *uniqueId, const char *idTag, int connectorId);
using RemoteStartProfileForwarder = int (*)(const char *requestObject);
void setRemoteStartHandlers(RemoteStartDecider decider, RemoteStartProfileForwarder forwarder);

int remoteStartTransactionRequest(const RequestObject &request, const char *uniqueId);
