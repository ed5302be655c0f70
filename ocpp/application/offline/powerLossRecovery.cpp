/*
 * Settles a transaction that was open when the power failed. recoverAfterPowerLoss reads the
 * record, resumeAfterPowerLoss gathers settings, pilot state and link state, and decidePowerLoss
 * picks the outcome from those inputs alone. The outcome either puts the transaction back into
 * transactionState as running or closes it from the recorded values. Writes to transactionState
 * are made under stateLock.
 */
#include "offline/powerLossRecovery.h"

#include <cstdio>
#include <mutex>

#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "link/webSocketLinkState.h"
#include "logging.h"
#include "meterSample.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "stopTransaction.h"

namespace {

// Only these three states count as charging; 0 and the unreported -1 do not.
bool charging(int pilotState)
{
    return pilotState == 3 || pilotState == 5 || pilotState == 7;
}

void resume(const PowerOffRecord &record, bool sendStart)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "pilot state: %d\n", connectorState.pilotState.load());
    {
        std::lock_guard<std::mutex> hold(stateLock);
        // Id, card and marks change under one lock, so a thread that takes it never sees a started
        // transaction without its id. The start command follows after the release.
        transactionState.starttransaction_transactionId = record.transactionId;
        copyText(transactionState.cardIdTag, record.idTag.c_str());
        transactionState.transactionStarted = 1;
        transactionState.resumedTransaction = 1;
        transactionState.authorize_flag = 1;
        transactionState.total_offline_energy = 0;
    }
    if (sendStart)
        smartChargeSendMessage(SMART_START_CHARGING);
}

}  // namespace

PowerLossOutcome decidePowerLoss(const PowerLossInputs &inputs)
{
    // With pilot state 3 and continuing switched off, the result is STOP_CHARGING, or plain STOP
    // in free mode.
    if (!inputs.continueCharging) {
        // The vehicle may still draw power: it is stopped, unless free mode charges it anyway.
        if (charging(inputs.pilotState) && !inputs.freeMode)
            return POWER_LOSS_STOP_CHARGING;
        return POWER_LOSS_STOP;
    }
    if (charging(inputs.pilotState))
        return POWER_LOSS_RESUME_CHARGING;
    // Anything but 0 counts as a vehicle being there, including -1 while the board has not
    // reported.
    if (inputs.pilotState != 0)
        return POWER_LOSS_RESUME;
    return inputs.linkEstablished ? POWER_LOSS_NOTHING : POWER_LOSS_STOP;
}

void resumeAfterPowerLoss(const PowerOffRecord &record)
{
    if (record.transactionId <= 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Power-loss record without a transaction id, nothing to resume\n");
        return;
    }
    printf("time difference: %ld\n", static_cast<long>(currentEpochTime() - timestampToEpoch(record.timestamp.c_str())));
    PowerLossInputs inputs;
    inputs.continueCharging = configWorkingCopy(ConfigKey::ContinueChargingAfterPowerLoss) == 1;
    inputs.pilotState = connectorState.pilotState;
    inputs.freeMode = configWorkingCopy(ConfigKey::FreeModeActive) == 1;
    inputs.linkEstablished = webSocketLinkState.ws_established == 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "free_mode_flag %d\n", inputs.freeMode ? 1 : 0);
    // The two resume cases return early because resume() has already cleared total_offline_energy;
    // the others reach the reset at the end.
    switch (decidePowerLoss(inputs)) {
    case POWER_LOSS_RESUME:
        resume(record, true);
        return;
    case POWER_LOSS_RESUME_CHARGING:
        resume(record, false);
        return;
    case POWER_LOSS_STOP_CHARGING:
        smartChargeSendMessage(SMART_STOP_CHARGING);
        // Stopping the charge does not close the transaction, so the stored StopTransaction must
        // follow.
        [[fallthrough]];
    case POWER_LOSS_STOP:
        // Stored, not sent: it closes the transaction with the last recorded reading
        // and leaves through the replay behind the frames stored before it.
        stopTransactionRequest(record.transactionId, record.energy, record.timestamp.c_str(), "PowerLoss",
                               record.idTag.c_str(), true, currentMeterSample(record.energy), stopTxnMeasurands());
        break;
    case POWER_LOSS_NOTHING:
        break;
    }
    std::lock_guard<std::mutex> hold(stateLock);
    transactionState.total_offline_energy = 0;
}

void recoverAfterPowerLoss()
{
    PowerOffRecord record;
    // Without a readable record there was nothing to recover, and the state stays untouched.
    if (readPowerOffParameters(powerOffRecordPath(), record))
        resumeAfterPowerLoss(record);
}
