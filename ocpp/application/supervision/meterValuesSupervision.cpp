/*
 * Sends meter samples while charging and keeps a record of the running transaction.
 * superviseMeterValues copies what it needs under stateLock, then sends and writes with the lock
 * released. A due sample brings both a MeterValues request and a fresh record; with a sample
 * interval of 0, a timer rewrites the record as well.
 */
#include "supervision/supervisor.h"

#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "meterValues.h"
#include "records/records.h"
#include "records/transactionRecord.h"
#include "stores/offlineQueueState.h"

namespace {
enum { LOW_CURRENT_LIMIT = 5, PILOT_CHARGING = 5, RECORD_REWRITE_AFTER = 59 };
}  // namespace

bool chargingUnderWay(bool vehicleRequired)
{
    const ConnectorState &c = connectorState;
    const TransactionState &t = transactionState;
    // A limit of -1 means none has arrived yet, so the lower bound keeps it from counting as a low
    // limit.
    bool lowLimit = c.charging_profile_current_limit >= 0 && c.charging_profile_current_limit <= LOW_CURRENT_LIMIT;
    bool vehicle = !vehicleRequired || c.pilotState != 0;
    bool charging = c.pilotState == PILOT_CHARGING;
    // Without a transaction the id is -1: only an id the central system gave counts.
    return (lowLimit && t.authorize_flag == 1 && vehicle) || (charging && t.starttransaction_transactionId > 0) ||
           (charging && offlineQueueState.replayIdle);
}

void superviseMeterValues()
{
    int interval = configWorkingCopy(ConfigKey::MeterValueSampleInterval);
    bool due, rewrite = false;
    int transactionId, connector, energy;
    std::string idTag;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        if (!chargingUnderWay(true))
            return;
        due = b.meterValuesDue;
        b.meterValuesDue = 0;
        // The old value is compared: from 0, sixty passes see 0 to 59 and the 61st sees 60 and
        // rewrites. The timer stands still while the interval is not 0.
        if (interval == 0 && b.powerOffWriteTimer++ > RECORD_REWRITE_AFTER) {
            rewrite = true;
            b.powerOffWriteTimer = 0;
        }
        transactionId = transactionState.starttransaction_transactionId;
        connector = connectorState.ownConnectorId;
        energy = meterReadings.totalEnergy;
        idTag = runningIdTag();
    }
    char timestamp[TIMESTAMP_TEXT];
    if (due) {
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        int offline = offlineQueueState.offline_flag;
        int established = webSocketLinkState.ws_established;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "inside if offline_flag : %d, cache_empty_flag : %d, ws_established: %d\n",
                    offline, static_cast<int>(offlineQueueState.replayIdle), established);
        // With neither a link nor offline mode the sample is dropped, since its due flag is
        // already cleared, but the record is still written.
        if (established || offline)
            meterValuesRequest(connector, transactionId, timestamp, currentMeterSample(frameEnergy(energy)),
                               meterValuesMeasurands());
        writeTransactionRecord(idTag, timestamp);
    }
    if (rewrite) {
        copyCurrentTimestamp(timestamp, sizeof timestamp);
        writeTransactionRecord(idTag, timestamp);
    }
}
