#include "dataTransfer.h"

#include <cstdio>
#include <string>

#include "logging.h"
#include "ocppJFrameParser.h"
#include "frames/oneMemberAnswers.h"
#include "frames/requestMembers.h"

int dataTransferRequest(const char *payload, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Data Transfer Message Received :\n");
    printf("dataTransferUniqueID: %s\nuid: %s\n", uniqueId, uniqueId);
    RequestTokens request;
    if (tokenizeRequest(payload, request)) {
        for (const char *key : {"vendorId", "messageId", "data"}) {
            std::string value;
            if (requestMemberText(request, key, value))
                logStandard(LOG_COLOUR_INFO, LOG_INFO, "- %s: %s\n", key, value.c_str());
        }
    }
    dataTransferResponse(uniqueId);
    return CALL_HANDLED;
}

void dataTransferResponse(const char *uniqueId)
{
    sendOneMemberAnswer(OneMemberAnswer::DataTransfer, uniqueId, "Rejected");
}
