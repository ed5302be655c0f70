#include "unlockConnector.h"

#include <climits>
#include <cstdio>
#include <mutex>

#include "bus/busOutbound.h"
#include "config/configStore.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "startTransaction.h"

namespace {
enum { PROXIMITY_CABLE_EQUIPPED = 2, PILOT_NO_VEHICLE = 0, AGENT_CONNECTOR = 1 };
}  // namespace

void applyUnlockConnector(int connectorId, const char *uniqueId)
{
    int connectors;
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        connectors = configWorkingCopy(ConfigKey::NumberOfConnectors);
    }
    bool cableEquipped, unplugged;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        cableEquipped = connectorState.proximityValue == PROXIMITY_CABLE_EQUIPPED || connectorState.lockableCableValue == 1;
        unplugged = connectorState.pilotState == PILOT_NO_VEHICLE;
    }
    if (cableEquipped) {
        unlockConnectorResponse(uniqueId, "NotSupported");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "cable equipped model unlock failed\n");
        return;
    }
    if (unplugged) {
        unlockConnectorResponse(uniqueId, "UnlockFailed");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unplugged state UnlockFailed\n");
        return;
    }
    // A negative connector is no connector of ours either.
    if (connectorId < 1 || connectorId > connectors) {
        unlockConnectorResponse(uniqueId, "NotSupported");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unexpected number of connectors \n");
        return;
    }
    {
        std::lock_guard<std::mutex> hold(stateLock);
        pendingCommandState.unlockTimer = 0;
        transactionState.stopReason[STOP_LOCAL] = 0;
        transactionState.stopReason[STOP_UNLOCK_COMMAND] = 1;
        // Each request within the wait is answered with its own id.
        pendingCommandState.unlockRequestIds.push_back(uniqueId);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nunlock send\n\n");
    uart_message(BUS_UNLOCK_CONNECTOR, AGENT_CONNECTOR);
    stopChargingNow();
    std::lock_guard<std::mutex> hold(stateLock);
    pendingCommandState.unlockPending = 1;
}

int unlockConnectorRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unlock Connector Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    int connectorId = members.integer("connectorId", INT_MIN, INT_MAX);
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "UnlockConnector without connectorId: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", connectorId);
    applyUnlockConnector(connectorId, uniqueId);
    return CALL_HANDLED;
}
