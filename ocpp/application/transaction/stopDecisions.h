// How a transaction ends: the StopTransaction reason and the step that
// notices a vehicle gone or a session de-authorised.
#pragma once

// The first pending reason in the order DeAuthorized, EVDisconnected,
// EmergencyStop, HardReset, Other, PowerLoss, Reboot, SoftReset, Remote,
// UnlockCommand, Local; its flag is cleared. "Local" when none is pending.
// Caller holds stateLock.
const char *selectStopReason();

// One second of the stop supervision: with a transaction started and the
// vehicle gone or the session no longer authorised, StopTransaction, the stop
// command and "Finishing" (unless a permanent fault, bit 19 or 20, stands).
void stopTransactionStep();
