/*
 * Ends a running transaction once the vehicle is unplugged or the session has lost its
 * authorisation. The step works in three parts: it copies the free-mode settings, takes the data
 * for the stop out of the shared records under stateLock, and sends from that copy with the lock
 * released. Taking the data also resets the records, so a repeated call finds nothing to stop.
 */
#include "transaction/stopDecisions.h"

#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "logging.h"
#include "meterSample.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "statusNotification.h"
#include "stopTransaction.h"

namespace {

struct ReasonName {
    StopReason flag;
    const char *text;
};

// The order is the priority when several flags are set. An unplugged vehicle with a permanent
// fault sets both STOP_EV_DISCONNECTED and STOP_OTHER and is reported as "EVDisconnected".
const ReasonName reasonOrder[] = {
    {STOP_DEAUTHORIZED, "DeAuthorized"}, {STOP_EV_DISCONNECTED, "EVDisconnected"},
    {STOP_EMERGENCY_STOP, "EmergencyStop"}, {STOP_HARD_RESET, "HardReset"},
    {STOP_OTHER, "Other"}, {STOP_POWER_LOSS, "PowerLoss"},
    {STOP_REBOOT, "Reboot"}, {STOP_SOFT_RESET, "SoftReset"},
    {STOP_REMOTE, "Remote"}, {STOP_UNLOCK_COMMAND, "UnlockCommand"},
    {STOP_LOCAL, "Local"},
};

// Either of bits 19 and 20 is enough. Such a stop sets the reason Other and sends no Finishing
// status.
const uint32_t permanentFaults = (1u << 19) | (1u << 20);

// What the stop step took out of the records under the lock.
struct StopTaken {
    int transactionId;
    int64_t meterStop;
    std::string reason;
    std::string idTag;
    bool permanentFault;
    int connector;
};

// Caller holds stateLock. False when no transaction is to be stopped now.
bool takeStop(bool freeMode, const std::string &freeModeIdTag, StopTaken &stop)
{
    TransactionState &t = transactionState;
    const ConnectorState &c = connectorState;
    int pilot = c.pilotState;
    if (t.transactionStarted != 1 || pendingCommandState.stopStepEnabled != 1 ||
        !(pilot == 0 || t.authorize_flag == 0))
        return false;
    t.stopInProgress = 1;
    stop.permanentFault = (c.faultState & permanentFaults) != 0;
    if (stop.permanentFault)
        t.stopReason[STOP_OTHER] = 1;
    if (pilot == 0)
        t.stopReason[STOP_EV_DISCONNECTED] = 1;
    stop.reason = selectStopReason();
    // Free mode goes before a remote start, and a remote start before the card. The tag is copied
    // before its record is cleared.
    if (freeMode) {
        stop.idTag = freeModeIdTag;
        t.IdTagRemoteStart[0] = '\0';
    } else if (t.remoteStarted == 1) {
        stop.idTag = t.IdTagRemoteStart;
        t.IdTagRemoteStart[0] = '\0';
    } else {
        stop.idTag = t.cardIdTag;
        t.cardIdTag[0] = '\0';
    }
    stop.transactionId = t.starttransaction_transactionId;
    // Added in 64 bits so the sum cannot overflow; frameEnergy turns it into the 32-bit value of
    // the frame later.
    stop.meterStop = int64_t(meterReadings.totalEnergy) + t.total_offline_energy;
    stop.connector = c.ownConnectorId;
    t.total_offline_energy = 0;
    // Cleared under the same lock that tested it, so one transaction is taken once.
    t.transactionStarted = 0;
    t.availableReported = 0;
    bootHeartbeatState.meterTimer = 0;
    return true;
}

}  // namespace

// Uses up the flag it returns and leaves the others set for later calls. It takes no lock itself;
// takeStop calls it with stateLock held.
const char *selectStopReason()
{
    for (const ReasonName &reason : reasonOrder)
        if (transactionState.stopReason[reason.flag]) {
            transactionState.stopReason[reason.flag] = 0;
            return reason.text;
        }
    return "Local";
}

void stopTransactionStep()
{
    bool freeMode;
    std::string freeModeIdTag;
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        freeMode = configWorkingCopy(ConfigKey::FreeModeActive) == 1;
        freeModeIdTag = configText(ConfigKey::FreeModeRFID);
    }
    StopTaken stop;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        if (!takeStop(freeMode, freeModeIdTag, stop))
            return;
    }
    // One timestamp serves both the StopTransaction and the Finishing status, so they carry the
    // same time.
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    int32_t meterStop = frameEnergy(stop.meterStop);
    // Without a positive id the central system could not match the stop, so a warning is logged
    // instead. Charging is still stopped and the status still reported.
    if (stop.transactionId > 0)
        stopTransactionRequest(stop.transactionId, meterStop, timestamp, stop.reason.c_str(), stop.idTag.c_str(),
                               false, currentMeterSample(meterStop), stopTxnMeasurands());
    else
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING,
                    "StopTransaction (%s) not sent: the central system gave this transaction no id\n",
                    stop.reason.c_str());
    smartChargeSendMessage(SMART_STOP_CHARGING);
    if (stop.permanentFault)
        return;
    statusNotificationRequest("Finishing", "NoError", stop.connector, timestamp);
    // Reached only after Finishing with NoError was sent, so a permanent fault keeps its
    // faultReported value.
    std::lock_guard<std::mutex> hold(stateLock);
    connectorState.faultReported = 0;
}
