// SetChargingProfile in both directions: from the central system, whose
// profile is checked here and passed on to the smart-charging service; and
// from a connector-group master to a slave connector, the charging limit the
// master gives it.
#pragma once

#include "chargingProfile.h"
#include "requestHandler.h"

// The central system's request: decided at once, and only an accepted profile
// goes to the service (with its limit in A as the current limit).
int setChargingProfileRequest(const RequestObject &request, const char *uniqueId);

// Whether the station takes a profile of this purpose for connectorId now:
// a TxProfile only for the running transaction while charging; a
// TxDefaultProfile for the own connector or 0; a ChargePointMaxProfile for 0.
bool applyChargingProfile(int connectorId, const ChargingProfile &profile);

// Used by the connector-group master's current sharing. Built only for a
// slave connector (2 to 5), whose records never reach the central system:
// the message is no OCPP charging profile. Its answer is not matched.
void setChargingProfileRequest(int connectorId, int limit);
