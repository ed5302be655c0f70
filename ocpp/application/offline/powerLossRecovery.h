// What start-up does with the record of a transaction that a power loss cut
// short: resume it, or close it with a "PowerLoss" StopTransaction that the
// replay delivers.
#pragma once

#include "stateFiles/powerOffRecordFile.h"

enum PowerLossOutcome {
    POWER_LOSS_RESUME,           // the vehicle is there: the transaction goes on, start command sent
    POWER_LOSS_RESUME_CHARGING,  // the vehicle still charges: the transaction goes on as it is
    POWER_LOSS_STOP,             // a "PowerLoss" StopTransaction goes to the offline store
    POWER_LOSS_STOP_CHARGING,    // the same, and charging is stopped
    POWER_LOSS_NOTHING           // the central system is reachable and no vehicle is there
};

struct PowerLossInputs {
    bool continueCharging = false;  // ContinueChargingAfterPowerLoss
    int pilotState = -1;            // -1 while the board has not reported one
    bool freeMode = false;          // FreeModeActive
    bool linkEstablished = false;
};

PowerLossOutcome decidePowerLoss(const PowerLossInputs &inputs);

// Applies the decision to the record read at start-up; a record without a
// transaction id is only logged.
void resumeAfterPowerLoss(const PowerOffRecord &record);

// Start-up: reads powerOffParametersFile1.json, when there is one, and resumes from it.
void recoverAfterPowerLoss();
