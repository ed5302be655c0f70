/*
 * Requests a start without a card when free mode is on, the charger is available and pilotState is
 * 2 or 4.
 */
#include "supervision/supervisor.h"

#include <mutex>

#include "config/configStore.h"
#include "records/records.h"

void superviseFreeMode()
{
    if (configWorkingCopy(ConfigKey::FreeModeActive) != 1)
        return;
    std::lock_guard<std::mutex> hold(stateLock);
    TransactionState &t = transactionState;
    int pilot = connectorState.pilotState;
    // freeModeStartRequested keeps later calls from repeating the request; chargingAuthorised and
    // remoteStarted keep it from cutting into another start.
    if (t.chargingAuthorised || t.remoteStarted || connectorState.chargerAvailability != 1 ||
        !(pilot == 2 || pilot == 4) || t.freeModeStartRequested)
        return;
    // The start supervision takes it from here.
    t.startTransactionSent = 0;
    t.free_mode_send = 1;
    t.freeModeStartRequested = 1;
    t.freeModeTransaction = 1;
}
