#include <mutex>

#include "answerMembers.h"
#include "callResultAnswers.h"
#include "logging.h"
#include "records.h"
#include "statusWords.h"

void parseAuthorizeResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Authorization Message Received :\n");
    {
        // Stops the supervisor's resending.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.authorizeAwaitingAnswer = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[16];
    if (!answerMember(members, "status", status, sizeof status))
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Status: %s\n", status);
    StatusWordCode code = statusWordToCode(status);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Authorize answer status code %d\n", code);
}
