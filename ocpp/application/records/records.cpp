/*
 * Defines the process-wide state records and the mutex stateLock, with two small helpers.
 */
#include "records/records.h"

std::mutex stateLock;

ConnectorState connectorState;
MeterReadings meterReadings;
TransactionState transactionState;
ReservationState reservationState;
PendingCommandState pendingCommandState;
BootHeartbeatState bootHeartbeatState;
StationBusIdentity stationBusIdentity;

// Changes ASCII letters only, in place; the text must be writable and null-terminated.
void toUpperInPlace(char *text)
{
    for (; *text; text++)
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
}

int32_t getPilotState()
{
    // Read atomically, without stateLock.
    return connectorState.pilotState.load();
}
