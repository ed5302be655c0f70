/*
 * Handles one UpdateFirmware request: reads its members, starts the job, then answers and reports
 * Downloading.
 */
#include "updateFirmware.h"

#include "firmware/firmwareRequestMembers.h"
#include "firmwareStatusNotification.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"

int updateFirmwareRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Firmware Update Message Received :\n");
    MemberReader members(request);
    FirmwareRequest firmware;
    FirmwareSchedule schedule;
    // Nothing has been started or answered yet, and CALL_MALFORMED makes the frame parser send a
    // FormationViolation.
    if (!readFirmwareMembers(members, "retrieveDate", members, firmware, schedule))
        return CALL_MALFORMED;
    startFirmwareRequest(firmware, schedule.retries, schedule.retryInterval);
    sendEmptyCallResult(uniqueId);
    firmwareStatusNotificationRequest("Downloading");
    return CALL_HANDLED;
}
