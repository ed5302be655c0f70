// ChangeConfiguration and GetConfiguration from the central system. Each
// handler takes the dispatched payload and the request's unique id and
// returns a CentralSystemCallResult.
#pragma once

int changeConfigurationRequest(const char *payload, const char *uniqueId);
int getConfigurationRequest(const char *payload, const char *uniqueId);
