// ChangeConfiguration from the central system: the key's change rules decide
// the answer (see config/configChange.h).
#pragma once

// Takes the dispatched payload and the request's unique id; returns a CentralSystemCallResult.
int changeConfigurationRequest(const char *payload, const char *uniqueId);
