#include "connectorGroup/connectorGroupRole.h"

#include "config/configStore.h"

ConnectorGroupRole connectorGroupRole;

void configureMasterSlaveRole()
{
    // The station itself is always connector 1, so it is never a slave.
    connectorGroupRole = ConnectorGroupRole{};
    if (configWorkingCopy(ConfigKey::NumberOfConnectors) != 1)
        connectorGroupRole.master = 1;
}
