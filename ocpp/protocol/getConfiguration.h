// GetConfiguration from the central system, and its answer: the
// configurationKey entries (key, readonly, value) and the names the charge
// point does not know.
#pragma once

#include <string>
#include <vector>

#include "requestHandler.h"

int getConfigurationRequest(const RequestObject &request, const char *uniqueId);

// Adds one entry to the configurationKey array of the answer being written.
void getConfigurationResponse(const char *key, bool readonly, const char *value);

// Every key of the key table, in its order; returns 1.
int getDefaultConfigurationsResponse(const char *uniqueId);

// The keys at these indexes of the key table, then the unknown names.
void getRequestedConfigurationsResponse(const char *uniqueId, const std::vector<int> &keyIndexes,
                                        const std::vector<std::string> &unknownKeys);
