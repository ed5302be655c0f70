// StartTransaction: the frame that opens a transaction, its timed resends and
// what its answer changes.
#pragma once

// Queues StartTransaction; "reservationId" while a reservation is active,
// which then ends. The first attempt's frame is kept for the resends.
void startTransactionRequest(int connectorId, const char *idTag, int meterStart, const char *timestamp);

// One second of the resend schedule while a start is pending: the first frame
// at once, the n-th resend n x TransactionMessageRetryInterval s after the
// previous one (same unique id), charging stopped when TransactionMessageAttempts is reached.
void startTransactionRetryStep();

void parseStartTransactionResponse(const char *payload);
void handleStartTransactionStatus(int code);

// Stops the charging (the smart-charging link, above this layer); registered
// at start-up, nothing happens before that.
using ChargingStopper = void (*)();
void setChargingStopper(ChargingStopper stopper);
// Runs the registered stopper; also used by Reset and UnlockConnector.
void stopChargingNow();
