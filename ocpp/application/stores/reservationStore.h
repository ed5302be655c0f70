#pragma once

#include <string>

// reservation.db: the one active reservation, at most one row. Every function
// here is used by the reservation requests (ReserveNow, CancelReservation).
void createReservationTable();
void insertReservation(const std::string &connectorId, const std::string &expiryDate, const std::string &idTag,
                       const std::string &reservationId);
bool isReservationDatabaseExist();
// Fills the reservation record from the row (row 1 is the only one used).
void readReservation(int rowId);
void deleteReservations();

