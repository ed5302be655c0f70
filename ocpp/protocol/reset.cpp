/*
 * Turns the type of a Reset into an answer, marks why a running session ends, and hands the hard
 * or soft choice to a registered callback. resetRequest reads the text and leaves the rest to
 * applyReset, which answers first, then stops charging, then calls the acceptor.
 */
#include "reset.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "startTransaction.h"
#include "statusWords.h"

namespace {
// Null until setResetAcceptor runs. applyReset copies it once, so the null test and the call use
// the same pointer.
std::atomic<ResetAcceptor> resetAcceptor{nullptr};
}  // namespace

void applyReset(int code, const char *uniqueId)
{
    if (code != STATUS_HARD && code != STATUS_SOFT) {
        resetResponse(uniqueId, "Rejected");
        return;
    }
    bool hard = code == STATUS_HARD;
    resetResponse(uniqueId, "Accepted");
    bool authorised;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        authorised = transactionState.authorize_flag == 1;
        if (authorised)
            transactionState.stopReason[hard ? STOP_HARD_RESET : STOP_SOFT_RESET] = 1;
    }
    // Called after stateLock is released: it is a plain mutex, so a stopper that took it here
    // would deadlock.
    if (authorised)
        stopChargingNow();
    ResetAcceptor acceptor = resetAcceptor;
    if (acceptor)
        acceptor(hard);
}

void setResetAcceptor(ResetAcceptor acceptor)
{
    resetAcceptor = acceptor;
}

int resetRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Reset Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    std::string type = members.decodedText("type");
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Reset without type: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- type: %s\n", type.c_str());
    applyReset(statusWordToCode(type.c_str()), uniqueId);
    return CALL_HANDLED;
}
