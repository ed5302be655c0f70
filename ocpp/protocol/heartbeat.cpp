/*
 * Sends the Heartbeat CALL and processes its answer. An answer first resets the failure count, the
 * awaiting flag and the resend timer under stateLock, and then its currentTime may set the system
 * clock.
 */
#include "heartbeat.h"

#include <mutex>

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "frames/ocppTime.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "records/records.h"

void heartbeatRequest()
{
    char frame[FRAME_PREFIX_MAX + 4];
    prepareCPInitiatedMessageFirstPart("Heartbeat", frame, sizeof frame, SLOT_HEARTBEAT);
    finishOutgoingFrame(__func__, frame, sizeof frame, "{}", 0, ownConnectorId());
}

void parseHeartbeatResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "HeartBeat Message Received :\n");
    {
        // The inner block releases the lock before parsing, logging and setting the clock. The
        // reset precedes parsing, so an answer without currentTime still ends the wait.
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
