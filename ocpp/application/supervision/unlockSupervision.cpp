/*
 * Answers waiting UnlockConnector requests after a fixed number of passes, judging the outcome by
 * a connector fault bit. The request ids are swapped out under stateLock and answered after its
 * release.
 */
#include "supervision/supervisor.h"

#include <deque>
#include <mutex>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "records/records.h"

namespace {
enum { UNLOCK_ANSWER_AFTER = 7 };
const uint32_t unlockFailureBit = 1u << 3;
}  // namespace

void superviseUnlock()
{
    std::deque<std::string> requestIds;
    bool failed;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        // The timer advances only while an unlock is pending: passes 1 to 7 return here and the
        // eighth answers.
        if (!p.unlockPending || ++p.unlockTimer <= UNLOCK_ANSWER_AFTER)
            return;
        failed = (connectorState.faultState & unlockFailureBit) != 0;
        // Every request of the wait gets its own answer: the outcome is the connector's.
        requestIds.swap(p.unlockRequestIds);
        p.unlockTimer = 0;
        p.stopStepEnabled = 1;
        p.unlockPending = 0;
    }
    for (const std::string &requestId : requestIds)
        unlockConnectorResponse(requestId.c_str(), failed ? "UnlockFailed" : "Unlocked");
}
