// UnlockConnector from the central system: the session is stopped and the
// agent asked to unlock; the supervisor answers after its wait.
#pragma once

#include "requestHandler.h"

int unlockConnectorRequest(const RequestObject &request, const char *uniqueId);

// Answers at once when the connector cannot be unlocked, else starts the
// unlock and keeps uniqueId for the supervisor's answer.
void applyUnlockConnector(int connectorId, const char *uniqueId);
