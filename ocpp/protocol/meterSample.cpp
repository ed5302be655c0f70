/*
 * Takes copies of the meter readings and the chosen measurands, and writes single entries of them
 * into a JSON document. A MeterSample is filled under stateLock and a SampledMeasurands under the
 * configuration store's lock, and neither function takes both. The frame builders then work from
 * the copies, calling addSampledValue while the shared writer has an array open.
 */
#include "meterSample.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "json/jsonWriter.h"
#include "logging.h"

const char *const phaseNames[PHASE_COUNT] = {"L1", "L2", "L3"};
const Measurand currentImportFlags[PHASE_COUNT] = {MEASURAND_CURRENT_IMPORT_L1, MEASURAND_CURRENT_IMPORT_L2,
                                                   MEASURAND_CURRENT_IMPORT_L3};

bool SampledMeasurands::any() const
{
    for (unsigned char flag : flags)
        if (flag)
            return true;
    return false;
}

void addSampledValue(const char *measurand, const char *unit, const char *phase, const char *value, bool outlet)
{
    jwAddArrayObject();
    jwAddString("measurand", measurand);
    jwAddString("unit", unit);
    if (phase)
        jwAddString("phase", phase);
    jwAddString("value", value);
    jwAddString("context", "Sample.Periodic");
    if (outlet)
        jwAddString("location", "Outlet");
    jwEndContainer();
}

MeterSample currentMeterSample(int32_t energy)
{
    MeterSample sample;
    sample.energy = energy;
    std::lock_guard<std::mutex> hold(stateLock);
    const MeterReadings &m = meterReadings;
    const ConnectorState &c = connectorState;
    sample.totalPower = m.totalActivePower;
    sample.threePhase = c.numberOfPhases == 3;
    // All three phases are copied even on a single-phase supply; threePhase tells the reader of
    // the sample how many count.
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        copyText(sample.voltage[phase], m.voltageText[phase]);
        copyText(sample.current[phase], m.currentText[phase]);
        copyText(sample.power[phase], m.activePowerText[phase]);
    }
    // A profile limit of -1 means that none applies, so the maximum current is offered; any other
    // value, say 16, selects the current limit's text.
    copyText(sample.currentOffered,
             c.charging_profile_current_limit != -1 ? c.currentLimitText : c.maximumCurrentText);
    copyText(sample.powerOffered, m.powerOfferedText);
    return sample;
}

static SampledMeasurands measurandsOf(const unsigned char (&flags)[MEASURAND_COUNT])
{
    // One hold covers the flags and the total-power setting, so both come from the same
    // configuration.
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    SampledMeasurands measurands;
    for (int i = 0; i < MEASURAND_COUNT; i++)
        measurands.flags[i] = flags[i];
    measurands.totalPower = configWorkingCopy(ConfigKey::SendTotalPowerValue) == 1;
    return measurands;
}

SampledMeasurands meterValuesMeasurands()
{
    return measurandsOf(configValues.meterValuesMeasurands);
}

SampledMeasurands stopTxnMeasurands()
{
    return measurandsOf(configValues.stopTxnMeasurands);
}

int32_t frameEnergy(int64_t energy)
{
    // For example, 3000000000 is sent as 2147483647 and -5 as 0.
    if (energy >= 0 && energy <= INT32_MAX)
        return static_cast<int32_t>(energy);
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "energy %" PRId64 " Wh out of range, sent as %s\n", energy,
                energy < 0 ? "0" : "2147483647");
    return energy < 0 ? 0 : INT32_MAX;
}

NumberText::NumberText(int64_t value)
{
    // The longest int64_t text has 20 characters, so 24 bytes hold it with its terminator.
    snprintf(text, sizeof text, "%" PRId64, value);
}
