// SetChargingProfile from a connector-group master to a slave connector: the
// charging limit the master gives it.
#pragma once

// Used by the connector-group master's current sharing. Sent to the slave
// connector itself; its answer is not matched.
void setChargingProfileRequest(int connectorId, int limit);
