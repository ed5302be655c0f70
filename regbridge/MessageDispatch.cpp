/*
 * Turns a parsed bus message into stored station values and register updates. dispatchMessage
 * picks a handler by the message's type and gives it a MessageReader, which collects any read
 * error for one log line at the end. A handler that takes fields from the message reads them into
 * locals first and stores nothing unless reader.ok() holds, so a bad message leaves the earlier
 * state whole. Fields shared with the watchdog or session-progress thread are written under the
 * register lock, and the ModbusController setters are called after it is released.
 */
#include <map>
#include <string>

#include "ChargeStation.h"
#include "DecimalText.h"
#include "MessageReader.h"
#include "logging.h"

namespace {

using Handler = void (*)(ChargeStation &, MessageReader &);

// The position in this table is the index into the per-phase arrays, so the order matters.
const char *const PHASES[PHASE_COUNT] = {"L1", "L2", "L3"};

// Compares the whole name: "L2" gives 1, while "L1-N" gives -1 and the caller skips that sample.
int phaseIndex(const std::string &phase)
{
    for (int index = 0; index < PHASE_COUNT; ++index) {
        if (phase == PHASES[index])
            return index;
    }
    return -1;
}

}

void ChargeStation::dispatchMessage(const nlohmann::json &message)
{
    // Built once, on the first call. The lambdas capture nothing, so they convert to plain Handler
    // pointers, and being written inside a member function they may call private members.
    static const std::map<std::string, Handler> handlers = {
        {"StatusNotification", [](ChargeStation &s, MessageReader &r) { s.onStatusNotification(r); }},
        {"MeterValues", [](ChargeStation &s, MessageReader &r) { s.onMeterValues(r); }},
        {"pilotState",
         [](ChargeStation &s, MessageReader &r) {
             // No setter is passed because setCableState needs the pilot and proximity states
             // together; the stored value of the other one completes the pair.
             if (s.storeDataValue(r, s.chargePoint_.pilotState, nullptr))
                 s.modbus_->setCableState(s.chargePoint_.pilotState, s.chargePoint_.proximityState);
         }},
        {"proximityState",
         [](ChargeStation &s, MessageReader &r) {
             if (s.storeDataValue(r, s.chargePoint_.proximityState, nullptr))
                 s.modbus_->setCableState(s.chargePoint_.pilotState, s.chargePoint_.proximityState);
         }},
        {"ChargeStationStatusNotification", [](ChargeStation &s, MessageReader &r) { s.onStationStatus(r); }},
        {"ChargeSessionStatus", [](ChargeStation &s, MessageReader &r) { s.onSessionStatus(r); }},
        {"serialNumber", [](ChargeStation &s, MessageReader &r) { s.onSerialNumber(r); }},
        {"phaseType",
         [](ChargeStation &s, MessageReader &r) { s.storeDataValue(r, s.phaseType_, &ModbusController::setPhaseType); }},
        {"powerOptimizer", [](ChargeStation &s, MessageReader &r) { s.storeDataValue(r, s.powerOptimizer_, nullptr); }},
        {"powerOptimizerLimits", [](ChargeStation &s, MessageReader &r) { s.onPowerOptimizerLimits(r); }},
        {"ocppUpdate", [](ChargeStation &s, MessageReader &r) { s.onOcppUpdate(r); }},
        {"AuthorizationStatus", [](ChargeStation &s, MessageReader &r) { s.onAuthorizationStatus(r); }},
        {"currentOfferedEv", [](ChargeStation &s, MessageReader &r) { s.onCurrentOffered(r); }},
        {"minCurrent",
         [](ChargeStation &s, MessageReader &r) {
             s.storeDataValue(r, s.chargePoint_.minimumCurrent, &ModbusController::setMinimumCurrent);
         }},
        {"maximumCurrent",
         [](ChargeStation &s, MessageReader &r) {
             s.storeDataValue(r, s.chargePoint_.maximumCurrent, &ModbusController::setMaximumCurrent);
         }},
        {"proximityPilotCurrent",
         [](ChargeStation &s, MessageReader &r) {
             s.storeDataValue(r, s.chargePoint_.proximityPilotCurrent, &ModbusController::setProximityPilotCurrent);
         }},
        {"failsafeCurrent",
         [](ChargeStation &s, MessageReader &r) {
             s.storeDataValue(r, s.chargePoint_.failsafeCurrent, &ModbusController::setFailsafeCurrent);
         }},
        {"failsafeTimeout",
         [](ChargeStation &s, MessageReader &r) {
             // The watchdog takes up the new period at once.
             if (s.storeDataValue(r, s.chargePoint_.failsafeTimeout, &ModbusController::setFailsafeTimeout))
                 s.modbus_->failsafeWake().notify_all();
         }},
        {"regbridgeCurrent",
         [](ChargeStation &s, MessageReader &r) {
             s.storeDataValue(r, s.chargePoint_.regbridgeCurrent, &ModbusController::setRegbridgeCurrent);
         }},
        {"acpwVersion", [](ChargeStation &s, MessageReader &r) { s.onControllerVersion(r); }},
    };
    if (!message.is_object())
        return;
    // A message without a text type, or with a type not in the table, is ignored without a log
    // line; only a failed read in a known type is logged.
    auto type = message.find("type");
    if (type == message.end() || !type->is_string())
        return;
    auto handler = handlers.find(type->get<std::string>());
    if (handler == handlers.end())
        return;
    MessageReader reader(message);
    handler->second(*this, reader);
    if (!reader.ok())
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "dropped %s message: %s\n", handler->first.c_str(),
                    reader.error().c_str());
}

// Reads one number, so {"data":{"value":16}} stores 16 in the field and passes 16 to the setter.
// On a failed read neither happens, and the false result keeps callers from acting on an old
// value. A null setter means store only.
bool ChargeStation::storeDataValue(MessageReader &reader, int32_t &field, void (ModbusController::*setter)(int32_t))
{
    int32_t value = reader.integer({"data", "value"});
    if (!reader.ok())
        return false;
    {
        // Some of these values are read by the watchdog thread.
        std::lock_guard<std::mutex> lock(modbus_->registerLock());
        field = value;
    }
    // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
    if (setter != nullptr)
        (modbus_.get()->*setter)(value);
    return true;
}

void ChargeStation::onStatusNotification(MessageReader &reader)
{
    std::string status = reader.text({"status"});
    int32_t vendorErrorCode = reader.integer({"vendorErrorCode"});
    if (!reader.ok())
        return;
    // An unknown status keeps the previous connector status, yet the error code below is still
    // replaced.
    if (auto connectorStatus = StatusTables::connector.lookup(status))
        chargePoint_.connectorStatus = *connectorStatus;
    chargePoint_.vendorErrorCode = vendorErrorCode;
    modbus_->setConnectorStatus(chargePoint_.connectorStatus, vendorErrorCode);
    // The equipment state combines station and connector status, so onStationStatus makes this
    // call too.
    modbus_->setEquipmentState(stationStatus_, chargePoint_.connectorStatus);
}

// Starts from copies of the stored readings and overwrites just what the message contains. A
// message with only an L2 voltage of 231 changes voltages[1] and leaves the other phases as they
// were. The copies are stored after the last check, so an early return discards them all.
void ChargeStation::onMeterValues(MessageReader &reader)
{
    int32_t energy = chargePoint_.activeEnergy[0];
    bool totalRead = false;
    auto currents = chargePoint_.current;
    auto powers = chargePoint_.activePower;
    auto voltages = chargePoint_.voltage;
    const nlohmann::json *meterValues = reader.array(reader.message(), {"meterValue"});
    if (meterValues == nullptr)
        return;
    for (const auto &meterValue : *meterValues) {
        const nlohmann::json *samples = reader.array(meterValue, {"sampledValue"});
        if (samples == nullptr)
            return;
        for (const auto &sample : *samples) {
            std::string measurand = reader.text(sample, {"measurand"});
            if (!reader.ok())
                return;
            if (measurand == "Energy.Active.Import.Register") {
                // The total needs no phase, and if the message holds several, the last one wins.
                // decimalText stops at the first character that is not part of a whole number, so
                // "16.7" becomes 16.
                energy = decimalText(reader.text(sample, {"value"}).c_str());
                totalRead = true;
                continue;
            }
            std::array<int32_t, PHASE_COUNT> *target = measurand == "Current.Import"       ? &currents
                                                       : measurand == "Power.Active.Import" ? &powers
                                                       : measurand == "Voltage"             ? &voltages
                                                                                            : nullptr;
            // Other measurands, and samples of these three without a phase, are skipped and do not
            // make the message fail.
            if (target == nullptr || !reader.has(sample, {"phase"}))
                continue;
            int phase = phaseIndex(reader.text(sample, {"phase"}));
            std::string value = reader.text(sample, {"value"});
            if (phase >= 0)
                (*target)[phase] = decimalText(value.c_str());
        }
    }
    // Catches a failed phase or value read in the last sample, which no later pass of the loop
    // would check.
    if (!reader.ok())
        return;
    int64_t total;
    {
        std::lock_guard<std::mutex> lock(modbus_->registerLock());
        // Slot 0 holds the first phase's energy from the start until a total arrives, then the
        // total itself. Without a total in this message, energy is still the old slot value and
        // nothing changes.
        chargePoint_.activeEnergy[0] = energy;
        // Once set, the flag must stay set. With phases 1000, 2000 and 3000 from the start and a
        // received total of 6010, meterTotal() returns 6010; with the flag cleared again it would
        // add the old phases and return 11010.
        chargePoint_.meterTotalReceived = chargePoint_.meterTotalReceived || totalRead;
        total = chargePoint_.meterTotal();
    }
    chargePoint_.current = currents;
    chargePoint_.activePower = powers;
    chargePoint_.voltage = voltages;
    modbus_->setMeterValues(total, currents, powers, voltages);
}

void ChargeStation::onStationStatus(MessageReader &reader)
{
    std::string status = reader.text({"status"});
    if (!reader.ok())
        return;
    if (auto stationStatus = StatusTables::station.lookup(status))
        stationStatus_ = *stationStatus;
    // Called even when the status was unknown, in which case it writes the retained value again.
    modbus_->setEquipmentState(stationStatus_, chargePoint_.connectorStatus);
}

void ChargeStation::onSessionStatus(MessageReader &reader)
{
    int32_t startTime = reader.integer({"startTime"});
    int32_t finishTime = reader.numberOrZero({"finishTime"});
    int32_t initialEnergy = reader.integer({"initialEnergy"});
    int32_t lastEnergy = reader.integer({"lastEnergy"});
    std::string status = reader.text({"status"});
    if (!reader.ok())
        return;
    {
        // All the session fields change under one hold of the lock, so a thread that takes it
        // cannot see a new start time beside the old energy.
        std::lock_guard<std::mutex> lock(modbus_->registerLock());
        ChargePointData &point = chargePoint_;
        point.startTime = startTime;
        point.finishTime = finishTime;
        point.initialEnergy = initialEnergy;
        point.lastEnergy = lastEnergy;
        if (auto sessionStatus = StatusTables::session.lookup(status))
            point.sessionStatus = *sessionStatus;
    }
    // Read back from the stored data and not from the locals, because an unknown status leaves the
    // earlier sessionStatus in force.
    const ChargePointData &point = chargePoint_;
    modbus_->setSessionValues(point.startTime, point.finishTime, point.initialEnergy, point.lastEnergy,
                              point.sessionStatus);
}

void ChargeStation::onSerialNumber(MessageReader &reader)
{
    std::string serialNumber = reader.text({"data", "value"});
    if (!reader.ok())
        return;
    serialNumber_ = serialNumber;
    modbus_->setSerialNumber(serialNumber_);
}

void ChargeStation::onPowerOptimizerLimits(MessageReader &reader)
{
    int32_t minimum = reader.integer({"data", "min"});
    int32_t maximum = reader.integer({"data", "max"});
    if (!reader.ok())
        return;
    // The limits are replaced as a pair, so a message lacking a usable max does not change min
    // either. No register is written for them.
    powerOptimizerMinimum_ = minimum;
    powerOptimizerMaximum_ = maximum;
}

// The message serves only as a trigger: its content is not read, and the id comes from
// readChargePointId, as in the constructor.
void ChargeStation::onOcppUpdate(MessageReader &)
{
    readChargePointId();
    modbus_->setChargePointId(chargePointId_);
}

void ChargeStation::onAuthorizationStatus(MessageReader &reader)
{
    std::string status = reader.text({"status"});
    if (!reader.ok())
        return;
    // Only the stored status changes here, with no register call; an unknown text keeps the old
    // one.
    if (auto authorizationStatus = StatusTables::authorization.lookup(status))
        chargePoint_.authorizationStatus = *authorizationStatus;
}

void ChargeStation::onCurrentOffered(MessageReader &reader)
{
    // These fields sit one level deeper than in storeDataValue's messages:
    // {"data":{"value":{"current":16,"reason":1}}} gives 16 and 1. Both must be readable, though
    // only the current goes to a register.
    int32_t current = reader.integer({"data", "value", "current"});
    int32_t reason = reader.integer({"data", "value", "reason"});
    if (!reader.ok())
        return;
    chargePoint_.offeredCurrent = current;
    chargePoint_.offeredCurrentReason = reason;
    modbus_->setOfferedCurrent(current);
}

void ChargeStation::onControllerVersion(MessageReader &reader)
{
    std::string version = reader.text({"data", "value"});
    if (!reader.ok())
        return;
    controllerVersion_ = version;
    // Both version texts are written in one call, so the stored HMI version has to be passed along
    // again.
    modbus_->setVersionText(hmiVersion_, controllerVersion_);
}
