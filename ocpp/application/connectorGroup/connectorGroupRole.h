// The station's role in a connector group. The program serves only its own
// connector; with NumberOfConnectors above 1 it is the group's master.
#pragma once

#include <cstdint>

struct ConnectorGroupRole {
    int32_t master = 0;
    int32_t slave = 0;
};

// Set once at start-up, before the threads start; only read afterwards.
extern ConnectorGroupRole connectorGroupRole;

// Derives the role from NumberOfConnectors; runs after the keys are loaded.
void configureMasterSlaveRole();
