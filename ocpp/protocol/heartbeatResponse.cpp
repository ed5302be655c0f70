/*
 * Processes the answer to a Heartbeat: it clears the failure and waiting state, then sets the
 * clock from currentTime unless a frame is pending.
 */
#include <mutex>

#include "frames/answerMembers.h"
#include "callResultAnswers.h"
#include "logging.h"
#include "frames/ocppTime.h"
#include "records/records.h"
#include "link/webSocketLinkState.h"

void parseHeartbeatResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "HeartBeat Message Received :\n");
    {
        // Held for the three resets alone, which happen even if the payload turns out to have no
        // currentTime.
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.heartbeatFailures = 0;
        bootHeartbeatState.heartbeatAwaitingAnswer = 0;
        bootHeartbeatState.heartbeatResendTimer = 0;
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char currentTime[32];
    if (!answerMember(members, "currentTime", currentTime, sizeof currentTime))
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- CurrentTime: %s\n", currentTime);
    // A frame waiting to be written would carry a time from the old clock.
    if (!webSocketLinkState.sendPending)
        setSystemTimeFromText(currentTime);
}
