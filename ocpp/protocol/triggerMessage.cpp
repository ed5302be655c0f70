#include "triggerMessage.h"

#include <cstdio>

#include "frames/oneMemberAnswers.h"
#include "frames/triggeredMessages.h"
#include "logging.h"

int triggerMessageRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Trigger Message Received :\n");
    return answerTriggerRequest(request, uniqueId, "TriggerMessage", answerTrigger, triggerMessageResponse);
}
