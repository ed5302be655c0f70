// ReserveNow from the central system: the station holds at most one
// reservation. The same decision runs again, unanswered, for the stored
// reservation after every accepted BootNotification.
#pragma once

#include <string>

#include "requestHandler.h"

// A reservation as asked for; it reaches the records and reservation.db only
// once it is accepted.
struct ReservationRequest {
    int connectorId = 0;
    std::string connectorText;
    std::string expiryDate;
    std::string idTag;  // as received
    int reservationId = -1;
    std::string reservationIdText;
};

int reserveNowRequest(const RequestObject &request, const char *uniqueId);

// Signed seconds from now until the expiry date, taken as local time.
long secondsUntilExpiry(const char *expiryDate);

// Decides by the station's state: "Faulted", "Unavailable", "Rejected",
// "Occupied" or "Accepted". An accepted request becomes the reservation (a
// renewal of the held reservationId replaces idTag, expiry and row). The
// answer goes to uniqueId; nullptr: re-applied after a boot, not answered.
const char *decideReservation(const ReservationRequest &request, long seconds, const char *uniqueId);

// The stored reservation decided again after a boot, unanswered; one that has
// expired leaves the store.
void reapplyStoredReservation();

// Ends the active reservation: records, store, and the connector's status is
// reported again.
void clearReservation();
