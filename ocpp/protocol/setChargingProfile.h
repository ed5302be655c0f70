// SetChargingProfile from a connector-group master to a slave connector: the
// charging limit the master gives it.
#pragma once

// Used by the connector-group master's current sharing. Built only for a
// slave connector (2 to 5), whose records never reach the central system:
// the message is no OCPP charging profile. Its answer is not matched.
void setChargingProfileRequest(int connectorId, int limit);
