/*
 * Builds a MeterValues payload from a sample and the measurand flags, then passes it on with its
 * prefix to be queued. All entries go into one sampledValue array under a single timestamp, and
 * the writer is shared, so the containers must be closed in step with their opening.
 */
#include "meterValues.h"

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"

namespace {

enum { METER_VALUES_PAYLOAD = 4096 };

void addEntry(const char *measurand, const char *unit, const char *phase, const char *value)
{
    addSampledValue(measurand, unit, phase, value, true);
}

void addSampledValues(const MeterSample &sample, const SampledMeasurands &m)
{
    // Without three phases only index 0, L1, is written, even when the flags for L2 and L3 are
    // set.
    int phases = sample.threePhase ? PHASE_COUNT : 1;
    // The temporary NumberText lives until the call returns, so its text may be passed on
    // directly.
    if (m.flags[MEASURAND_ENERGY_ACTIVE_IMPORT])
        addEntry("Energy.Active.Import.Register", "Wh", nullptr, NumberText(sample.energy).text);
    if (m.flags[MEASURAND_CURRENT_OFFERED])
        addEntry("Current.Offered", "A", nullptr, sample.currentOffered);
    if (m.flags[MEASURAND_POWER_OFFERED])
        addEntry("Power.Offered", "W", nullptr, sample.powerOffered);
    if (m.flags[MEASURAND_VOLTAGE])
        for (int phase = 0; phase < phases; phase++)
            addEntry("Voltage", "V", phaseNames[phase], sample.voltage[phase]);
    for (int phase = 0; phase < phases; phase++)
        if (m.flags[currentImportFlags[phase]])
            addEntry("Current.Import", "A", phaseNames[phase], sample.current[phase]);
    if (!m.flags[MEASURAND_POWER_ACTIVE_IMPORT])
        return;
    // The total replaces the phase entries: one entry without a phase instead of up to three.
    if (m.totalPower) {
        addEntry("Power.Active.Import", "W", nullptr, NumberText(sample.totalPower).text);
        return;
    }
    for (int phase = 0; phase < phases; phase++)
        addEntry("Power.Active.Import", "W", phaseNames[phase], sample.power[phase]);
}

}  // namespace

void meterValuesRequest(int connectorId, int transactionId, const char *timestamp, const MeterSample &sample,
                        const SampledMeasurands &measurands)
{
    // The frame has room for a full payload behind the longest prefix.
    char frame[METER_VALUES_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[METER_VALUES_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("MeterValues", frame, sizeof frame, SLOT_METER_VALUES);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 1);
    jwAddInt("connectorId", connectorId);
    if (transactionId > 0)
        jwAddInt("transactionId", transactionId);
    jwAddArray("meterValue");
    jwAddArrayObject();
    jwAddString("timestamp", timestamp);
    jwAddArray("sampledValue");
    addSampledValues(sample, measurands);
    // These close sampledValue, the entry object and meterValue; jwClose then ends the document,
    // and its result goes along to finishOutgoingFrame.
    jwEndContainer();
    jwEndContainer();
    jwEndContainer();
    int result = jwClose();
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, connectorId);
}

void parseMeterValuesResponse(const char *payload)
{
    logAnswer("Meter Value Message Received :\n", payload);
}
