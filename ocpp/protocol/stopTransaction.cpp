/*
 * Closes a transaction towards the central system. The request builds the frame from the caller's
 * values and last meter sample, clears the start flags in the shared transaction state, then
 * either stores the frame for the offline replay or queues it for sending. A stored stop ends the
 * transaction record at once; a queued one keeps it until the answer arrives, so the record
 * outlives a stop that was sent but not yet answered.
 */
#include "stopTransaction.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frameIdTag.h"
#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "link/senderRingBuffer.h"
#include "logging.h"
#include "records/records.h"
#include "records/transactionRecord.h"
#include "stores/offlineMessageStore.h"

namespace {

enum { STOP_TRANSACTION_PAYLOAD = 4096 };

// Writes one sampledValue entry with the value ahead of the measurand. A null phase leaves the
// member out, for readings that do not belong to a single phase.
void addValueFirst(const char *measurand, const char *unit, const char *phase, const char *value)
{
    jwAddArrayObject();
    jwAddString("value", value);
    jwAddString("context", "Sample.Periodic");
    if (phase)
        jwAddString("phase", phase);
    jwAddString("measurand", measurand);
    jwAddString("unit", unit);
    jwEndContainer();
}

void addMeasurandFirst(const char *measurand, const char *unit, const char *phase, const char *value)
{
    addSampledValue(measurand, unit, phase, value, false);
}

// Adds one timestamped group of readings, an entry per flagged measurand and phase. With only
// voltage and active power flagged, a three-phase sample gives 3 + 3 entries, or 3 + 1 when
// totalPower is set; a single-phase sample gives 1 + 1. Must run while the payload object is open.
void addTransactionData(int meterStop, const char *timestamp, const MeterSample &sample, const SampledMeasurands &m)
{
    int phases = sample.threePhase ? PHASE_COUNT : 1;
    jwAddArray("transactionData");
    jwAddArrayObject();
    jwAddString("timestamp", timestamp);
    jwAddArray("sampledValue");
    // The NumberText temporary lives until the whole call has returned, so its text pointer stays
    // valid inside.
    if (m.flags[MEASURAND_ENERGY_ACTIVE_IMPORT])
        addValueFirst("Energy.Active.Import.Register", "Wh", nullptr, NumberText(meterStop).text);
    if (m.flags[MEASURAND_CURRENT_OFFERED])
        addValueFirst("Current.Offered", "A", nullptr, sample.currentOffered);
    if (m.flags[MEASURAND_POWER_OFFERED])
        addMeasurandFirst("Power.Offered", "W", nullptr, sample.powerOffered);
    // Current has a flag of its own for each phase, while voltage and power share one flag over
    // all phases. On a single-phase sample the flags of the other phases have no effect.
    for (int phase = 0; phase < phases; phase++)
        if (m.flags[currentImportFlags[phase]])
            addValueFirst("Current.Import", "A", phaseNames[phase], sample.current[phase]);
    if (m.flags[MEASURAND_VOLTAGE])
        for (int phase = 0; phase < phases; phase++)
            addMeasurandFirst("Voltage", "V", phaseNames[phase], sample.voltage[phase]);
    if (m.flags[MEASURAND_POWER_ACTIVE_IMPORT]) {
        if (m.totalPower)
            addMeasurandFirst("Power.Active.Import", "W", nullptr, NumberText(sample.totalPower).text);
        else
            for (int phase = 0; phase < phases; phase++)
                addMeasurandFirst("Power.Active.Import", "W", phaseNames[phase], sample.power[phase]);
    }
    // Closes, from the inside out, the sampledValue array, the group object and the
    // transactionData array.
    jwEndContainer();
    jwEndContainer();
    jwEndContainer();
}

// After the frame: the next start begins from clean start flags.
void resetStartFlags()
{
    // Read before stateLock is taken, so the configuration is not consulted with the lock held.
    bool freeMode = configWorkingCopy(ConfigKey::FreeModeActive) == 1;
    std::lock_guard<std::mutex> hold(stateLock);
    TransactionState &t = transactionState;
    t.remoteStarted = 0;
    t.freeModeTransaction = 0;
    t.resumedTransaction = 0;
    // The whole && expression is the condition: free mode with pilotState 2 gives 1, free mode
    // with pilotState 0 gives 0, and without free mode the result is 0.
    t.chargingAuthorised = freeMode && connectorState.pilotState != 0 ? 1 : 0;
    t.total_offline_energy = 0;
    // A reason not used by this stop must not decide the next one.
    memset(t.stopReason, 0, sizeof t.stopReason);
}

}  // namespace

void stopTransactionRequest(int transactionId, int meterStop, const char *timestamp, const char *reason,
                            const char *idTag, bool storeOffline, const MeterSample &sample,
                            const SampledMeasurands &measurands)
{
    printf("Stop begin\n");
    std::string tag = frameIdTag(idTag, "StopTransaction");
    char frame[STOP_TRANSACTION_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[STOP_TRANSACTION_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("StopTransaction", frame, sizeof frame, SLOT_STOP_TRANSACTION);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 1);
    jwAddInt("transactionId", transactionId);
    jwAddInt("meterStop", meterStop);
    jwAddString("timestamp", timestamp);
    jwAddString("reason", reason);
    if (!tag.empty())
        jwAddString("idTag", tag.c_str());
    if (measurands.any())
        addTransactionData(meterStop, timestamp, sample, measurands);
    int result = jwClose();
    // Comes before the check of the frame, so the flags are cleared even when the frame cannot be
    // completed and nothing is stored or queued.
    resetStartFlags();
    if (completeFrame(__func__, frame, sizeof frame, payload, result) != 0)
        return;
    if (storeOffline) {
        // Stored first, record ended second: a power cut between the two still leaves the record
        // behind, whereas the other order could leave neither.
        insertOfflineMessage(frame);
        endTransactionRecord();
        return;
    }
    int connector;
    {
        // Only the copy of the id needs the lock; it is released before the queue is entered.
        std::lock_guard<std::mutex> hold(stateLock);
        connector = connectorState.ownConnectorId;
    }
    enqueueOutgoingMessage(frame, static_cast<uint8_t>(connector));
}

void parseStopTransactionResponse(const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Stop Transaction Message Received :\n");
    AnswerMembers members;
    readAnswerMembers(payload, members);
    logIdTagInfo(members);
    char status[16];
    answerMember(members, "status", status, sizeof status);
    // Any answer closes the transaction: idTagInfo is optional and {} is the
    // usual answer, and a kept record would make a restart stop it again.
    endTransactionRecord();
    // Cleared so that the next transaction can report SuspendedEVSE again.
    std::lock_guard<std::mutex> hold(stateLock);
    connectorState.suspendedEvseReported = 0;
}
