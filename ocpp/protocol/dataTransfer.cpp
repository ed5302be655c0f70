/*
 * Logs the members of a vendor request and refuses it. Nothing read here affects the answer, so a
 * request without any of the three members is still answered Rejected and counts as handled.
 */
#include "dataTransfer.h"

#include <cstdio>
#include <string>

#include "logging.h"
#include "ocppJFrameParser.h"
#include "frames/oneMemberAnswers.h"
#include "frames/memberReader.h"

int dataTransferRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Data Transfer Message Received :\n");
    printf("dataTransferUniqueID: %s\nuid: %s\n", uniqueId, uniqueId);
    MemberReader members(request);
    for (const char *key : {"vendorId", "messageId", "data"}) {
        std::string value;
        // A member that cannot be read is left out of the log and is no error.
        if (members.written(key, value))
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "- %s: %s\n", key, value.c_str());
    }
    dataTransferResponse(uniqueId);
    return CALL_HANDLED;
}

void dataTransferResponse(const char *uniqueId)
{
    sendOneMemberAnswer(OneMemberAnswer::DataTransfer, uniqueId, "Rejected");
}
