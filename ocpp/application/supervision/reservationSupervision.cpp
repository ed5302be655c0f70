/*
 * Counts a reservation down by one per call under stateLock; at zero it clears the state and, with
 * the lock released, deletes the stored reservations.
 */
#include "supervision/supervisor.h"

#include <cstdio>
#include <mutex>

#include "logging.h"
#include "records/records.h"
#include "stores/reservationStore.h"

void superviseReservation()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        ReservationState &r = reservationState;
        if (!r.reserved)
            return;
        printf("reservation timer: %d\n", r.reservationTimer);
        // A timer already at 1 or below ends the reservation on this pass.
        if (--r.reservationTimer >= 1)
            return;
        printf("reservation timer: %d\n", r.reservationTimer);
        r.reserved = 0;
        r.reappliedAfterBoot = 0;
        // The connector's status is reported again.
        connectorState.previousPilotState = -1;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "reservation timeout or cancelled.\n ");
    deleteReservations();
}
