// The charge point's station, vehicle and transaction state: one instance of
// each record for the process. stateLock guards every field of all six records:
// hold it for any update of more than one field, any read-then-write and any
// text copied out. The same lock guards stationBusIdentity. The std::atomic fields are polled by loops without the lock.
// Never hold stateLock while sending on a socket, building a JSON document or
// waiting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

extern std::mutex stateLock;

// Copies src into a text field, cut to the field's size minus one.
template <size_t N>
void copyText(char (&dest)[N], const char *src)
{
    size_t length = src ? strnlen(src, N - 1) : 0;
    memcpy(dest, src ? src : "", length);
    dest[length] = '\0';
}

enum { PHASE_COUNT = 3, TEXT_SMALL = 32, IDTAG_TEXT = 21, RESET_COUNTDOWN_START = 6 };

struct ConnectorState {
    std::atomic<int32_t> pilotState{-1};
    int32_t proximityValue = 1;
    int32_t maximumCurrent = 32;
    char maximumCurrentText[TEXT_SMALL] = {};
    int32_t numberOfPhases = 1;
    int32_t charging_profile_current_limit = -1;
    int32_t currentOfferedReason = -1;
    char currentLimitText[TEXT_SMALL] = {};
    int32_t smartChargingLimit = -1;
    char appliedLimitText[8] = {};
    uint32_t faultState = 0;
    int32_t chargerAvailability = 1;  // 1 Operative, 0 Inoperative
    int32_t availabilityBeforeFirmware = -1;  // restored when an installation ends; -1 none saved
    int32_t lockableCableValue = 0;
    char extended_status[TEXT_SMALL] = {};
    char authorize_status[TEXT_SMALL] = {};
    int32_t ownConnectorId = 1;
    // memory of the connector status notifier
    int32_t previousPilotState = -1;
    int32_t actual_state = -1;
    uint8_t availabilityReported = 0;
    uint8_t suspendedEvseReported = 0;
    int32_t evDisconnectHandled = 0;
    int32_t faultReported = 0;
    uint8_t zeroCurrentStart = 0;
    char pendingVendorErrorText[TEXT_SMALL] = {};
};

struct MeterReadings {
    int32_t voltage[PHASE_COUNT] = {};
    char voltageText[PHASE_COUNT][TEXT_SMALL] = {};
    int32_t currentMilliamps[PHASE_COUNT] = {};
    int32_t currentAmps[PHASE_COUNT] = {};
    int32_t currentTenths[PHASE_COUNT] = {};
    char currentText[PHASE_COUNT][TEXT_SMALL] = {};
    int32_t activePower[PHASE_COUNT] = {};
    char activePowerText[PHASE_COUNT][TEXT_SMALL] = {};
    int32_t totalActivePower = 0;
    int32_t energy[PHASE_COUNT] = {};
    char energyText[PHASE_COUNT][TEXT_SMALL] = {};
    int32_t totalEnergy = 0;
    char powerOfferedText[TEXT_SMALL] = {};
};

enum StopReason {
    STOP_DEAUTHORIZED,
    STOP_EMERGENCY_STOP,
    STOP_EV_DISCONNECTED,
    STOP_HARD_RESET,
    STOP_LOCAL,
    STOP_OTHER,
    STOP_POWER_LOSS,
    STOP_REBOOT,
    STOP_REMOTE,
    STOP_SOFT_RESET,
    STOP_UNLOCK_COMMAND,
    STOP_REASON_COUNT
};

struct TransactionState {
    int32_t starttransaction_transactionId = -1;
    int32_t authorize_flag = 0;
    int32_t chargingAuthorised = 0;
    char rfidValue[IDTAG_TEXT] = {};
    char cardIdTag[IDTAG_TEXT] = {};
    char IdTagRemoteStart[IDTAG_TEXT] = {};
    char acceptedRFID[TEXT_SMALL] = {};
    char offline_rfidTag[TEXT_SMALL] = {};
    int32_t remoteStarted = 0;
    int32_t remote_start_message_received = 0;
    // A remote start waits for its Authorize answer; another one is refused meanwhile.
    uint8_t remoteStartDeciding = 0;
    int32_t remote_id_send = 0;
    int32_t rfid_tag_send = 0;
    int32_t free_mode_send = 0;
    uint8_t startRequested = 0;
    uint8_t remoteStartRequested = 0;
    int32_t freeModeStartRequested = 0;
    uint8_t startTransactionPending = 0;
    uint8_t preparingSent = 0;
    int32_t charge_start_timer = 0;
    uint8_t transactionStarted = 0;
    uint8_t startTransactionSent = 0;
    uint8_t stopInProgress = 0;
    uint8_t availableReported = 1;
    uint8_t authorizeAwaitingAnswer = 0;
    int32_t authorizeResendTimer = 0;
    int32_t authorizeResendCount = 0;
    char authorizeFrame[256] = {};
    char start_transaction_request_try_array[512] = {};
    uint8_t startTransactionAttempts = 0;
    int32_t startTransactionRetryTimer = 0;
    int32_t transactionConfirmed = 0;
    int32_t freeModeTransaction = 0;
    uint8_t resumedTransaction = 0;
    uint8_t stopReason[STOP_REASON_COUNT] = {};
    int32_t total_offline_energy = 0;
};

struct ReservationState {
    uint8_t reserved = 0;
    int32_t reservation_conn_id = 0;
    char reservationConnectorText[TEXT_SMALL] = {};
    char reservationIdTag[IDTAG_TEXT] = {};
    char reservationIdTagText[IDTAG_TEXT] = {};
    char reservationIdText[TEXT_SMALL] = {};
    int32_t reservationId = -1;
    char expiryDate[TEXT_SMALL] = {};
    int32_t reservationTimer = 0;
    int32_t reappliedAfterBoot = 0;
};

struct PendingCommandState {
    uint8_t hardResetPending = 0;
    uint8_t softResetPending = 0;
    int32_t resetCountdown = RESET_COUNTDOWN_START;
    uint8_t unlockPending = 0;
    int32_t unlockTimer = 0;
    // The UnlockConnector requests the supervisor answers, in order of arrival.
    std::deque<std::string> unlockRequestIds;
    int32_t stopStepEnabled = 1;
    int32_t inoperativePending = 0;
    int32_t firmwareUpdatePending = 0;
    int32_t firmwareRetries = 0;
    int32_t firmwareRetryInterval = 0;
    int32_t firmwareAttempts = 0;
    int32_t firmwareDownloadRunning = 0;
    int32_t firmwareRetryWanted = 0;
    int32_t resetAfterFirmware = 0;
    int32_t resetAfterFirmwareTimer = 0;
    int32_t triggerInProgress = 0;
    int32_t csrWanted = 0;
};

enum ResponseKind { RESPONSE_BOARD_VERSION = 0, RESPONSE_SERIAL = 1, RESPONSE_CELLULAR = 2, RESPONSE_KIND_COUNT = 3 };

struct BootHeartbeatState {
    uint8_t bootAccepted = 0;
    int32_t bootedOnce = 0;
    int32_t bootAwaitingAnswer = 0;
    int32_t bootResendTimer = 0;
    int32_t bootResendCount = 0;
    int32_t bootRetryPending = 0;
    int32_t bootRetryTimer = 0;
    int32_t heartbeatTimer = 0;
    int32_t heartbeatDue = 0;
    int32_t heartbeatAwaitingAnswer = 0;
    int32_t heartbeatResendTimer = 0;
    int32_t heartbeatFailures = 0;
    int32_t meterTimer = 0;
    int32_t meterValuesDue = 0;
    int32_t powerOffWriteTimer = 0;
    std::atomic<int32_t> responseReceived[RESPONSE_KIND_COUNT] = {};
    char boardVersionText[TEXT_SMALL] = {};
};

// Station identity texts that arrive on the bus (modem, serial numbers, meter, firmware status).
struct StationBusIdentity {
    char imei[TEXT_SMALL] = {};
    char imsi[TEXT_SMALL] = {};
    char iccid[TEXT_SMALL] = {};
    char serialNumber[TEXT_SMALL] = {};
    char midSerialNumber[TEXT_SMALL] = {};
    int32_t midSerialReceived = 0;
    char meterType[TEXT_SMALL] = {};
    char rfidAlarmText[TEXT_SMALL] = {};
    char firmwareUpdateStatus[TEXT_SMALL] = {};
};

extern ConnectorState connectorState;
extern MeterReadings meterReadings;
extern TransactionState transactionState;
extern ReservationState reservationState;
extern PendingCommandState pendingCommandState;
extern BootHeartbeatState bootHeartbeatState;
extern StationBusIdentity stationBusIdentity;

// Changes the letters a to z of a text to A to Z, nothing else.
void toUpperInPlace(char *text);

int32_t getPilotState();
