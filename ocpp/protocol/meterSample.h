// The readings a MeterValues frame or a StopTransaction's transactionData
// reports, copied out of the records so that no lock is held while building.
#pragma once

#include <cstdint>

#include "config/configStore.h"
#include "records/records.h"

struct MeterSample {
    int32_t energy = 0;      // Wh
    int32_t totalPower = 0;  // W
    bool threePhase = false;  // L2 and L3 entries are written
    char voltage[PHASE_COUNT][TEXT_SMALL] = {};
    char current[PHASE_COUNT][TEXT_SMALL] = {};
    char power[PHASE_COUNT][TEXT_SMALL] = {};
    char currentOffered[TEXT_SMALL] = {};
    char powerOffered[TEXT_SMALL] = {};
};

// Which entries a frame carries: one measurand flag set and SendTotalPowerValue.
struct SampledMeasurands {
    unsigned char flags[MEASURAND_COUNT] = {};
    bool totalPower = false;
    bool any() const;
};

// Phase names and the Current.Import flag of each phase, L1 to L3.
extern const char *const phaseNames[PHASE_COUNT];
extern const Measurand currentImportFlags[PHASE_COUNT];

// One sampled value, members in the order measurand, unit, phase (when not
// null), value, context "Sample.Periodic" and, with outlet, location "Outlet".
// The writer's array is open.
void addSampledValue(const char *measurand, const char *unit, const char *phase, const char *value, bool outlet);

// The present readings with the energy given (Wh). Takes stateLock.
MeterSample currentMeterSample(int32_t energy);

SampledMeasurands meterValuesMeasurands();
SampledMeasurands stopTxnMeasurands();

// An energy sum as the frames carry it: within 0 and INT32_MAX Wh; a value
// outside is logged and cut to the nearer bound.
int32_t frameEnergy(int64_t energy);

// The text of a whole number, as the "value" of a sampled value.
struct NumberText {
    explicit NumberText(int64_t value);
    char text[24];
};
