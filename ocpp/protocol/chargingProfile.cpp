/*
 * Reads a charging profile out of a request and, once the caller has accepted it, passes it on and
 * applies its limit. Reading fills only the caller's ChargingProfile and touches no shared state,
 * so a profile can be refused without anything to undo. Forwarding comes second and is the step
 * that changes connectorState.
 */
#include "chargingProfile.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "logging.h"
#include "records/records.h"

namespace {

// True means failure, the reverse of ok(), and error is written only then.
bool fails(const MemberReader &members, std::string &error)
{
    if (members.ok())
        return false;
    error = members.error();
    return true;
}

bool readSchedule(const RequestObject &schedule, ChargingProfile &profile, std::string &error)
{
    MemberReader members(schedule);
    profile.rateUnit = members.text("chargingRateUnit");
    std::vector<RequestObject> periods;
    members.objects("chargingSchedulePeriod", periods);
    if (fails(members, error))
        return false;
    if (profile.rateUnit != "A" && profile.rateUnit != "W") {
        error = "chargingRateUnit is neither A nor W";
        return false;
    }
    // Limits of 32, 16 and 10 leave 10 in the profile. A bad period ends the read with false, and
    // with no period at all limitGiven stays false.
    for (const RequestObject &period : periods) {
        MemberReader limit(period);
        // The last period's limit stays.
        profile.limit = limit.number("limit", 0, INT32_MAX);
        profile.limitGiven = true;
        if (fails(limit, error))
            return false;
    }
    return true;
}

}  // namespace

bool readChargingProfile(const RequestObject &request, const char *member, ChargingProfile &profile,
                         std::string &error)
{
    // Starts from an empty profile, so an object used before keeps nothing of an earlier request.
    profile = ChargingProfile();
    MemberReader members(request);
    RequestObject profileObject;
    members.object(member, profileObject);
    if (fails(members, error))
        return false;
    MemberReader profileMembers(profileObject);
    profile.purpose = profileMembers.text("chargingProfilePurpose");
    // Presence is kept apart from the value, so a transaction id of 0 is not mistaken for none.
    profile.transactionIdGiven = profileMembers.has("transactionId");
    if (profile.transactionIdGiven)
        profile.transactionId = profileMembers.integer("transactionId", INT32_MIN, INT32_MAX);
    RequestObject schedule;
    profileMembers.object("chargingSchedule", schedule);
    if (fails(profileMembers, error))
        return false;
    return readSchedule(schedule, profile, error);
}

bool forwardAcceptedProfile(SmartForward message, const char *requestText, const ChargingProfile &profile)
{
    const SmartChargeHooks &hooks = smartChargeHooks();
    // A hook that is not set counts as a failure, just like a nonzero result. This comes before
    // the limit is stored, so the old limit stays when forwarding fails.
    if (!hooks.forward || hooks.forward(message, requestText, "") != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "charging profile not passed to the smart-charging service\n");
        return false;
    }
    // A limit in W is no current: 11000 W are not 110 A.
    if (profile.rateUnit != "A" || !profile.limitGiven)
        return true;
    // The cast drops the fraction, so 16.9 becomes 16 and the limit is never exceeded by rounding.
    // The range checked in readSchedule keeps the value within an int.
    int amperes = static_cast<int>(profile.limit);
    {
        // Number and text change under one lock, so a reader holding it sees the two agree.
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.charging_profile_current_limit = amperes;
        snprintf(connectorState.currentLimitText, sizeof connectorState.currentLimitText, "%d", amperes);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Current Limit = %d\n", amperes);
    return true;
}
