#include "clearChargingProfile.h"

#include <climits>
#include <cstdio>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "smartChargeHooks.h"

namespace {

// Every member is optional; one that is there must have its type, or the
// service would be asked to clear what the central system never meant.
void readOptionalMembers(MemberReader &members)
{
    for (const char *key : {"id", "connectorId", "stackLevel"}) {
        if (!members.has(key))
            continue;
        int value = members.integer(key, INT_MIN, INT_MAX);
        if (members.ok())
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "- %s: %d\n", key, value);
    }
    if (members.has("chargingProfilePurpose")) {
        std::string purpose = members.text("chargingProfilePurpose");
        if (members.ok())
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "- chargingProfilePurpose: %.64s\n", purpose.c_str());
    }
}

}  // namespace

int clearChargingProfileRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ClearChargingProfile Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    readOptionalMembers(members);
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ClearChargingProfile: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    const SmartChargeHooks &hooks = smartChargeHooks();
    if (!hooks.forward || hooks.forward(SmartForward::ClearChargingProfile, request.text, uniqueId) != 0) {
        // No reply will come: the central system hears at once that nothing was cleared.
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ClearChargingProfile not passed to the smart-charging service\n");
        clearChargingProfileResponse(uniqueId, "Unknown");
    }
    return CALL_HANDLED;
}
