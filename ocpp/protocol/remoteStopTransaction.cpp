/*
 * Reads the transactionId of a RemoteStopTransaction request and hands it to the registered
 * decider, which then owes the answer. With no decider registered, a readable request is answered
 * with Rejected here.
 */
#include "remoteStopTransaction.h"

#include <climits>
#include <cstdio>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"

namespace {

RemoteStopDecider decider = nullptr;

}  // namespace

void setRemoteStopDecider(RemoteStopDecider newDecider)
{
    decider = newDecider;
}

int remoteStopTransactionRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Remote Stop Transaction Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    int transactionId = members.integer("transactionId", INT_MIN, INT_MAX);
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RemoteStopTransaction: %s\n", members.error().c_str());
        // No answer is sent on this path; the return code alone reports the malformed request.
        return CALL_MALFORMED;
    }
    std::string written;
    // The member as it was written is for the log only; the decider gets the parsed integer.
    members.written("transactionId", written);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "remote id in parser: %ld\n", static_cast<long>(transactionId));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\ntrans id array %s\n", written.c_str());
    if (decider)
        decider(uniqueId, transactionId);
    else
        remoteStopTransactionResponse(uniqueId, "Rejected");
    return CALL_HANDLED;
}
