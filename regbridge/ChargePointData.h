#pragma once

#include <array>
#include <cstdint>

#include "StatusTables.h"

constexpr int PHASE_COUNT = 3;

// What the gateway knows about its one charge point. Fields read by the
// session-progress thread and the watchdog are guarded by the register lock
// of the ModbusController (see ChargeStation).
struct ChargePointData {
    int32_t lastEnergy = 0;
    int32_t initialEnergy = 0;
    int32_t startTime = 0;
    int32_t finishTime = 0;
    int32_t sessionStatus = SESSION_STOPPED;
    int32_t connectorStatus = CONNECTOR_AVAILABLE;
    int32_t authorizationStatus = AUTHORIZATION_FINISH;
    int32_t vendorErrorCode = 0;
    int32_t pilotState = 0;
    int32_t proximityState = 1;
    std::array<int32_t, PHASE_COUNT> voltage{};
    std::array<int32_t, PHASE_COUNT> current{};
    std::array<int32_t, PHASE_COUNT> activePower{};
    std::array<int32_t, PHASE_COUNT> activeEnergy{};
    int32_t availability = AVAILABILITY_OPERATIVE;
    int32_t minimumCurrent = 0;
    int32_t maximumCurrent = 0;
    int32_t offeredCurrent = 0;
    int32_t offeredCurrentReason = 0;
    int32_t availableCurrent = 0;
    int32_t proximityPilotCurrent = 0;
    int32_t failsafeCurrent = 32;
    int32_t failsafeTimeout = 20;
    int32_t failsafeCheckPeriod = 10;
    int32_t regbridgeCurrent = 32;
    // Set once a MeterValues message carried the meter's total register.
    bool meterTotalReceived = false;

    // The meter's total, Wh: the latest MeterValues total, or before the
    // first one the phases read from the database at start.
    int64_t meterTotal() const
    {
        if (meterTotalReceived)
            return activeEnergy[0];
        return static_cast<int64_t>(activeEnergy[0]) + activeEnergy[1] + activeEnergy[2];
    }
};
