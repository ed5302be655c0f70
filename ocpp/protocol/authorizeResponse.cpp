/*
 * Handles the answer to an Authorize: it ends the resending of the request under stateLock, then
 * turns the status word into a code and hands that to applyAuthorizationStatus.
 */
#include <mutex>

#include "frames/answerMembers.h"
#include "authorization/authorization.h"
#include "callResultAnswers.h"
#include "logging.h"
#include "records/records.h"
#include "statusWords.h"

void parseAuthorizeResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Authorization Message Received :\n");
    {
        // Stops the supervisor's resending.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.authorizeAwaitingAnswer = 0;
        transactionState.authorizeResendTimer = 0;
        transactionState.authorizeResendCount = 0;
        transactionState.remoteStartDeciding = 0;  // a remote start's Authorize is answered
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[16];
    // Without a status the function ends here: the resending has already stopped, but no
    // authorization result is applied.
    if (!answerMember(members, "status", status, sizeof status))
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Status: %s\n", status);
    applyAuthorizationStatus(statusWordToCode(status));
}
