#include "supervision/supervisor.h"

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
    std::string requestId;
    bool failed;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.unlockPending || ++p.unlockTimer <= UNLOCK_ANSWER_AFTER)
            return;
        failed = (connectorState.faultState & unlockFailureBit) != 0;
        requestId = p.unlockRequestId;
        p.unlockRequestId[0] = '\0';
        p.unlockTimer = 0;
        p.stopStepEnabled = 1;
        p.unlockPending = 0;
    }
    unlockConnectorResponse(requestId.c_str(), failed ? "UnlockFailed" : "Unlocked");
}
