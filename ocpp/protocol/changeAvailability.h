// ChangeAvailability from the central system: the connector becomes
// Inoperative or Operative at once, or Inoperative once the session ends.
#pragma once

#include "requestHandler.h"

int changeAvailabilityRequest(const RequestObject &request, const char *uniqueId);

// Answers the request (to uniqueId) for a connector and the type's StatusWordCode.
void applyAvailabilityChange(int connectorId, int code, const char *uniqueId);

// The connector becomes Inoperative now: "Unavailable" for connectors 0 and
// 1, the availability in memory and file, the bus told. Also used when a
// scheduled change applies after the session.
void applyInoperative();
