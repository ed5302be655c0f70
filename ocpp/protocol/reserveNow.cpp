/*
 * Decides reservations, both those requested by the central system and the one stored before a
 * restart. Both ways meet in decideReservation, which judges the request and updates
 * reservationState under one hold of stateLock, then does the storing, bus message, answer and
 * status notification with the lock released. The database row mirrors the accepted reservation so
 * that reapplyStoredReservation can bring it back, and clearReservation ends it in both places.
 */
#include "reserveNow.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "bus/busOutbound.h"
#include "frames/ocppTime.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "statusNotification.h"
#include "stores/reservationStore.h"

namespace {

// The longest texts the records and the display keep.
const size_t idTagMax = IDTAG_TEXT - 1;
// One less than the record's buffer, which leaves room for the terminator.
const size_t expiryDateMax = TEXT_SMALL - 1;
// Limits how much of a member from the request is copied into a log line.
const int loggedTextMax = 64;

// None leaves the records alone, Renew rewrites the reservation already held, and Reserve makes a
// new one, which is also reported as a Reserved status.
enum class Effect { None, Renew, Reserve };

struct Decision {
    const char *status;
    Effect effect;
};

// The first row that matches decides. Caller holds stateLock.
Decision decide(const ReservationRequest &request, long seconds)
{
    const ConnectorState &c = connectorState;
    const ReservationState &r = reservationState;
    int pilot = c.pilotState;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "time diff: %ld\n", seconds);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "reservation_conn_id: %d\n", request.connectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "connector Id: %d\n", c.ownConnectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Pilot State: %d\n", pilot);
    // The connector's own condition outranks faults in the request: an expired request to a
    // faulted connector is answered with Faulted, not Rejected.
    if (c.faultState != 0)
        return {"Faulted", Effect::None};
    if (c.chargerAvailability == 0)
        return {"Unavailable", Effect::None};
    bool connectorKnown = request.connectorId == c.ownConnectorId || request.connectorId == 0;
    // An expiry exactly now, 0 seconds, still passes. The id -1 is refused because
    // clearReservation uses it to mark that nothing is reserved.
    if (!connectorKnown || seconds < 0 || request.reservationId == -1)
        return {"Rejected", Effect::None};
    // With reservation 7 held, a request for 7 renews it and one for 8 gets Occupied. The pilot
    // state is not consulted here, so a renewal also succeeds when it is not 0.
    if (r.reserved) {
        if (r.reservationId == request.reservationId)
            return {"Accepted", Effect::Renew};
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "last reservation id not equal else\n");
        return {"Occupied", Effect::None};
    }
    if (pilot == 0)
        return {"Accepted", Effect::Reserve};
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "reservation enable else\n");
    return {"Occupied", Effect::None};
}

// A renewal takes the new idTag and expiry as well, so the card that may
// start is the one the central system named last. Caller holds stateLock.
void takeReservation(const ReservationRequest &request, long seconds, bool reapplied)
{
    ReservationState &r = reservationState;
    r.reservation_conn_id = request.connectorId;
    copyText(r.reservationConnectorText, request.connectorText.c_str());
    copyText(r.expiryDate, request.expiryDate.c_str());
    // The idTag is kept twice: as it was sent, which is the form read back for re-applying, and in
    // upper case.
    copyText(r.reservationIdTagText, request.idTag.c_str());
    copyText(r.reservationIdTag, request.idTag.c_str());
    toUpperInPlace(r.reservationIdTag);
    r.reservationId = request.reservationId;
    copyText(r.reservationIdText, request.reservationIdText.c_str());
    // The timer has 32 bits, so 3000000000 seconds become 2147483647 instead of wrapping to a
    // negative time.
    r.reservationTimer = seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
    r.reappliedAfterBoot = reapplied ? 1 : 0;
    r.reserved = 1;
}

// reservation.db holds the accepted reservation only, one row.
void storeReservation(const ReservationRequest &request)
{
    // The table has to exist before the old row is deleted and the new one inserted.
    createReservationTable();
    deleteReservations();
    insertReservation(request.connectorText, request.expiryDate, request.idTag, request.reservationIdText);
}

// Every member but parentIdTag is needed; texts longer than the records hold
// would name another card or another time, so they are refused whole.
bool readReservationRequest(const RequestObject &request, ReservationRequest &wanted)
{
    MemberReader members(request);
    wanted.connectorId = members.integer("connectorId", INT_MIN, INT_MAX);
    wanted.expiryDate = members.text("expiryDate");
    wanted.idTag = members.decodedText("idTag");
    wanted.reservationId = members.integer("reservationId", INT_MIN, INT_MAX);
    // One check after all four reads is enough, since the reader keeps the error; wanted must not
    // be used when this function returns false.
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ReserveNow: %s\n", members.error().c_str());
        return false;
    }
    std::string parentIdTag;
    if (members.written("parentIdTag", parentIdTag))
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- parentIdTag: %.*s\n", loggedTextMax, parentIdTag.c_str());
    time_t instant;
    // The parsed instant serves only as a check of the format; the remaining time is worked out
    // later by secondsUntilExpiry.
    if (wanted.expiryDate.size() > expiryDateMax || parseOcppDateTime(wanted.expiryDate.c_str(), &instant) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ReserveNow: expiryDate is not a date-time: %.*s\n", loggedTextMax,
                    wanted.expiryDate.c_str());
        return false;
    }
    if (wanted.idTag.size() > idTagMax) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ReserveNow: idTag longer than %zu characters: %.*s\n", idTagMax,
                    loggedTextMax, wanted.idTag.c_str());
        return false;
    }
    wanted.connectorText = std::to_string(wanted.connectorId);
    wanted.reservationIdText = std::to_string(wanted.reservationId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", wanted.connectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- expiryDate: %s\n", wanted.expiryDate.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- idTag: %s\n", wanted.idTag.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- reservationId: %d\n", wanted.reservationId);
    return true;
}

}  // namespace

int reserveNowRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ReserveNow Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    ReservationRequest wanted;
    if (!readReservationRequest(request, wanted))
        return CALL_MALFORMED;
    decideReservation(wanted, secondsUntilExpiry(wanted.expiryDate.c_str()), uniqueId);
    return CALL_HANDLED;
}

long secondsUntilExpiry(const char *expiryDate)
{
    // Positive while the expiry lies ahead: expiry 1000 at time 900 gives 100, and at time 1100
    // gives -100. The subtraction is done in long long and clamped, because long may have only 32
    // bits.
    long long seconds = static_cast<long long>(timestampToEpoch(expiryDate)) - currentEpochTime();
    long clamped = seconds > LONG_MAX ? LONG_MAX : seconds < LONG_MIN ? LONG_MIN : static_cast<long>(seconds);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\ntime diff : %ld\n", clamped);
    return clamped;
}

const char *decideReservation(const ReservationRequest &request, long seconds, const char *uniqueId)
{
    // A null uniqueId marks a stored reservation being re-applied: there is no request to answer
    // and the row is already in place.
    bool reapplied = uniqueId == nullptr;
    Decision decision;
    int connector;
    {
        // Deciding and taking share one hold, so no other holder of stateLock can reserve or
        // change the connector in between. The connector id is copied out for the notification
        // sent after the release.
        std::lock_guard<std::mutex> hold(stateLock);
        decision = decide(request, seconds);
        if (decision.effect != Effect::None)
            takeReservation(request, seconds, reapplied);
        connector = connectorState.ownConnectorId;
    }
    // A re-applied reservation is the stored row itself.
    if (decision.effect != Effect::None && !reapplied)
        storeReservation(request);
    if (decision.effect != Effect::None)
        uart_message(BUS_RESERVE_NOW, 0);
    if (!reapplied)
        reserveNowResponse(uniqueId, decision.status);
    // Queued after the answer, and only for a new reservation; a renewal does not change the
    // connector's status.
    if (decision.effect == Effect::Reserve) {
        char timestamp[TIMESTAMP_TEXT];
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        statusNotificationRequest("Reserved", "NoError", connector, timestamp);
    }
    return decision.status;
}

void reapplyStoredReservation()
{
    if (!isReservationDatabaseExist()) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "reservation database bulunamadi......................\n");
        return;
    }
    bool wasReserved;
    {
        // A reservation already held is left in place. Otherwise the record is emptied first, so
        // that an empty reservationIdText after the read means that no row was found.
        std::lock_guard<std::mutex> hold(stateLock);
        wasReserved = reservationState.reserved;
        if (!wasReserved)
            reservationState = ReservationState();
    }
    readReservation(1);
    // Copied out under the lock because decideReservation takes stateLock itself, and std::mutex
    // cannot be locked twice by one thread.
    ReservationRequest stored;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        const ReservationState &r = reservationState;
        stored.connectorText = r.reservationConnectorText;
        stored.connectorId = atoi(r.reservationConnectorText);
        stored.expiryDate = r.expiryDate;
        stored.idTag = r.reservationIdTagText;
        stored.reservationId = r.reservationId;
        stored.reservationIdText = r.reservationIdText;
    }
    if (stored.reservationIdText.empty()) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "no stored reservation\n");
        return;
    }
    const char *status = decideReservation(stored, secondsUntilExpiry(stored.expiryDate.c_str()), nullptr);
    // If a reservation was held before the call, it stays whatever the status, so the clean-up
    // below must not run.
    if (wasReserved || strcmp(status, "Accepted") == 0)
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "stored reservation %s not re-applied: %s\n", stored.reservationIdText.c_str(),
                status);
    {
        // The read filled the record with a reservation that was not accepted, so it is emptied
        // again.
        std::lock_guard<std::mutex> hold(stateLock);
        reservationState = ReservationState();
    }
    // A vehicle, a fault or an inoperative connector may be gone by the next
    // boot; an expired reservation never comes back.
    if (strcmp(status, "Rejected") == 0)
        deleteReservations();
}

// Ends the reservation in the records and deletes its row, which would otherwise be re-applied by
// reapplyStoredReservation. The texts stay in the record; reserved is what decide goes by.
// stateLock must not be held by the caller.
void clearReservation()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        ReservationState &r = reservationState;
        r.reserved = 0;
        r.reservationTimer = 0;
        r.reservationId = -1;
        r.reappliedAfterBoot = 0;
        // The connector's status is reported again.
        connectorState.previousPilotState = -1;
    }
    deleteReservations();
}
