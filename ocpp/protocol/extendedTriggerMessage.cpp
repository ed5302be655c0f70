/*
 * Passes the request to the shared trigger handling, giving it the message name for the log, the
 * function that decides on the trigger and the one that sends the answer.
 */
#include "extendedTriggerMessage.h"

#include <cstdio>

#include "frames/oneMemberAnswers.h"
#include "frames/triggeredMessages.h"
#include "logging.h"

int extendedTriggerMessageRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "EXTENDED Trigger Message Received :\n");
    return answerTriggerRequest(request, uniqueId, "ExtendedTriggerMessage", answerExtendedTrigger,
                                extendedTriggerMessageResponse);
}
