/*
 * Fills a request and its schedule in two stages: the readers first collect type and range
 * failures, then the strings are decoded and the date is parsed. A failure in either stage is
 * logged and ends the read with false.
 */
#include "firmware/firmwareRequestMembers.h"

#include "json/jsonString.h"
#include "frames/ocppTime.h"
#include "logging.h"

namespace {

// Probing with written() records no failure, so an absent or null member gives 0 and leaves the
// reader ok.
int optionalCount(MemberReader &members, const char *key)
{
    std::string written;
    if (!members.written(key, written) || written == "null")
        return 0;
    return members.integer(key, 0, 999999999);
}

}  // namespace

bool readFirmwareMembers(MemberReader &fields, const char *dateKey, MemberReader &members, FirmwareRequest &request,
                         FirmwareSchedule &schedule)
{
    std::string location = fields.text("location");
    std::string date = fields.text(dateKey);
    schedule.retries = optionalCount(members, "retries");
    schedule.retryInterval = optionalCount(members, "retryInterval");
    const std::string &error = !fields.ok() ? fields.error() : members.error();
    if (!error.empty()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "firmware request: %s\n", error.c_str());
        return false;
    }
    // The decoded strings land in request before the date is checked, so after false the caller
    // must not use request: it may be half filled.
    if (!jsonDecodeString(location, request.location) || !jsonDecodeString(date, request.retrieveDate) ||
        parseOcppDateTime(request.retrieveDate.c_str(), &request.retrieveAt) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "firmware request: unreadable location or %s\n", dateKey);
        return false;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Location: %s\n", locationForLog(request.location).c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- RetrieveDate: %s\n", request.retrieveDate.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- retries: %d\n- interval: %d\n", schedule.retries, schedule.retryInterval);
    return true;
}
