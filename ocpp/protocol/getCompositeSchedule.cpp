/*
 * Checks a GetCompositeSchedule request and passes its duration and unique id to the
 * smart-charging service through a hook. When the hook takes it, no answer is queued here; the
 * unique id lets the later reply be matched to the request. Otherwise Rejected is answered at
 * once.
 */
#include "getCompositeSchedule.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "smartChargeHooks.h"

int getCompositeScheduleRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetCompositeSchedule Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    // Negative durations are refused by the range, while 0 is accepted.
    int duration = members.integer("duration", 0, INT32_MAX);
    // The service computes the schedule for the station: the connector is only checked.
    int connectorId = members.has("connectorId") ? members.integer("connectorId", 0, INT_MAX) : -1;
    std::string unit = members.has("chargingRateUnit") ? members.text("chargingRateUnit") : std::string();
    // Checked after all three members are read, so nothing is forwarded from a partly readable
    // request.
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetCompositeSchedule: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", connectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- duration: %d\n", duration);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- chargingRateUnit: %.8s\n", unit.c_str());
    const SmartChargeHooks &hooks = smartChargeHooks();
    // The hook may be unset, so it is tested before the call; a nonzero result counts as not
    // passed on.
    if (!hooks.forward ||
        hooks.forward(SmartForward::CompositeSchedule, std::to_string(duration).c_str(), uniqueId) != 0) {
        // No schedule will come: the central system hears so at once.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetCompositeSchedule not passed to the smart-charging service\n");
        getCompositeScheduleResponse(uniqueId, "Rejected");
    }
    return CALL_HANDLED;
}
