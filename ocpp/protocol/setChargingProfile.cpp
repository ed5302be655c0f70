#include "setChargingProfile.h"

#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "link/senderRingBuffer.h"
#include "logging.h"

namespace {
enum { SLAVE_PROFILE_PAYLOAD = 128 };
}  // namespace

void setChargingProfileRequest(int connectorId, int limit)
{
    if (!isSlaveConnector(connectorId)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Slave charging limit for connector %d not built: no slave connector\n",
                    connectorId);
        return;
    }
    char frame[SLAVE_PROFILE_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[SLAVE_PROFILE_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("SetChargingProfile", frame, sizeof frame, NO_REQUEST_ID_SLOT);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddInt("connectorId", connectorId);
    jwAddInt("limit", limit);
    int result = jwClose();
    // Queued for the slave connector, so it leaves on the connector-group link.
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, connectorId);
}
