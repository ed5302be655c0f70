/*
 * Answers a CancelReservation call by comparing the written reservationId with the active
 * reservation under stateLock. A request that cannot be read, or that lacks the id, returns
 * CALL_MALFORMED with no answer sent from here. The other outcomes send their own answer and
 * return CALL_HANDLED. On a match the order is answer, bus message, then clearing the reservation.
 */
#include "cancelReservation.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "bus/busOutbound.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "reserveNow.h"

namespace {
const int loggedTextMax = 64;
}

int cancelReservationRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CancelReservation Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    std::string wanted;
    if (!members.ok() || !members.written("reservationId", wanted)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "CancelReservation: %s\n",
                    members.ok() ? "reservationId missing" : members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- reservationId: %.*s\n", loggedTextMax, wanted.c_str());
    // An ended or expired reservation keeps its old id in the records: only
    // the active one's id, written as the number it is, cancels.
    bool held;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // The ids are compared as text, so while 12 is active a written 012 or 12.0 does not
        // match, and no text has to be converted to a number that might overflow.
        held = reservationState.reserved && wanted == std::to_string(reservationState.reservationId);
    }
    if (!held) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "CancelReservation: %.*s is not the active reservation\n", loggedTextMax,
                    wanted.c_str());
        cancelReservationResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    cancelReservationResponse(uniqueId, "Accepted");
    uart_message(BUS_CANCEL_RESERVATION, 0);
    clearReservation();
    return CALL_HANDLED;
}
