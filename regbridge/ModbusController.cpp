/*
 * Holds the Modbus mapping and turns station values into register words. The public setters take
 * registerMutex_ and then call the write helpers, which expect it to be held. The mutex is not
 * recursive, so a method that already holds it must use the helpers and not another setter. The
 * helpers compare before storing, so repeating an unchanged value writes and logs nothing.
 */
#include "ModbusController.h"

#include <cerrno>
#include <cstdlib>

#include "logging.h"

using namespace RegisterMap;

ModbusController::ModbusController(BusLink &bus, ModbusEndpoint endpoint)
    : bus_(bus), endpoint_(std::move(endpoint))
{
    context_ = modbus_new_tcp(endpoint_.address.c_str(), endpoint_.port);
    // No coils or discrete inputs are mapped. The counts are highest address plus one, because
    // register numbers index the arrays directly.
    mapping_ = modbus_mapping_new(0, 0, HOLDING_REGISTER_COUNT, INPUT_REGISTER_COUNT);
    // The process ends here, so the other methods can use both pointers without a null check.
    if (context_ == nullptr || mapping_ == nullptr) {
        logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "failed to allocate the map: %s\n", modbus_strerror(errno));
        modbus_free(context_);
        std::exit(EXIT_FAILURE);
    }
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "initialized modbus map\n");
}

ModbusController::~ModbusController()
{
    modbus_mapping_free(mapping_);
    modbus_free(context_);
}

// Keeps the low 16 bits, so -1 is stored as 65535. The address indexes the array unchecked and
// must be below INPUT_REGISTER_COUNT.
void ModbusController::writeInput(int64_t value, int address, bool logChange)
{
    uint16_t word = static_cast<uint16_t>(value);
    uint16_t &slot = mapping_->tab_input_registers[address];
    if (slot == word)
        return;
    slot = word;
    if (logChange)
        logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "set r reg[%d] : %d\n", address, word);
}

// Goes straight to the mapping: the bounds that settingAllowed puts on client writes are not
// applied to values set here.
void ModbusController::writeHolding(int64_t value, int address)
{
    uint16_t word = static_cast<uint16_t>(value);
    uint16_t &slot = mapping_->tab_registers[address];
    if (slot == word)
        return;
    slot = word;
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "set rw reg[%d] : %d\n", address, word);
}

// The high word goes first: 70000 is stored as 1 at address and 4464 at address + 1. Negative
// values keep their two's complement pattern.
void ModbusController::writeInput32(int64_t value, int address)
{
    uint32_t pair = static_cast<uint32_t>(value);
    writeInput(pair >> 16, address);
    // The low word of the time changes every second: logging it would flood the log.
    writeInput(pair & 0xffff, address + 1, address + 1 != LOCAL_TIME_LOW_WORD);
}

void ModbusController::writeText(const std::string &text, TextBlock block)
{
    // One character per register. The whole block is written, so zeros wipe the tail of a longer
    // earlier text; characters beyond the block are dropped.
    for (int offset = 0; offset < block.length; ++offset) {
        // The unsigned cast keeps bytes above 127 positive: 0xE9 is stored as 233, where a signed
        // char would give 65513.
        int32_t character = offset < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[offset]) : 0;
        writeInput(character, block.first + offset);
    }
}

void ModbusController::writeTimeOfDay(std::time_t time, int address)
{
    // A time of 0 stands for "not set"; converting it would show the local time of day at the
    // epoch, such as 10000 one hour east of UTC.
    writeInput32(time == 0 ? 0 : localTimeOfDay(time), address);
}

void ModbusController::setInputRegister(int32_t value, int address)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeInput(value, address);
}

void ModbusController::setHoldingRegister(int32_t value, int address)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeHolding(value, address);
}

void ModbusController::setInputRegister32(int64_t value, int address)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeInput32(value, address);
}

void ModbusController::setInputText(const std::string &text, TextBlock block)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeText(text, block);
}

void ModbusController::setConnectorStatus(int32_t status, int32_t vendorErrorCode)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    // A status outside the known range leaves both status registers as they were, while the vendor
    // error code is still written.
    if (status >= CONNECTOR_AVAILABLE && status <= CONNECTOR_FAULTED) {
        writeInput(status, CONNECTOR_STATUS);
        writeInput(status == CONNECTOR_CHARGING ? 1 : 0, CHARGING);
    }
    writeInput32(vendorErrorCode, VENDOR_ERROR_CODE);
}

void ModbusController::setEquipmentState(int32_t stationStatus, int32_t connectorStatus)
{
    setInputRegister(equipmentState(stationStatus, connectorStatus), EQUIPMENT_STATE);
}

void ModbusController::setCableState(int32_t pilotState, int32_t proximityState)
{
    int32_t state = cableState(pilotState, proximityState);
    // A negative state means the pilot value says nothing about the cable, so the register keeps
    // its last value.
    if (state >= 0)
        setInputRegister(state, CABLE_STATE);
}

void ModbusController::setMeterValues(int64_t energy, const std::array<int32_t, PHASE_COUNT> &currents,
                                      const std::array<int32_t, PHASE_COUNT> &powers,
                                      const std::array<int32_t, PHASE_COUNT> &voltages)
{
    // Held for the whole set, so energy, currents, voltages and powers seen under the lock belong
    // to the same reading.
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeInput32(scaledValue(energy, ENERGY_DIVISOR), ACTIVE_ENERGY);
    for (int phase = 0; phase < PHASE_COUNT; ++phase)
        writeInput(currents[phase], CURRENT_L1 + 2 * phase);
    // A voltage of 230400 is shown as 230, in registers 1014, 1016 and 1018 for the three phases.
    // Currents are stored unscaled.
    for (int phase = 0; phase < PHASE_COUNT; ++phase)
        writeInput(scaledValue(voltages[phase], VOLTAGE_DIVISOR), VOLTAGE_L1 + 2 * phase);
    // Summed in 64 bits, since three large 32-bit powers could overflow an int32_t.
    int64_t totalPower = 0;
    for (int phase = 0; phase < PHASE_COUNT; ++phase) {
        writeInput32(powers[phase], ACTIVE_POWER_L1 + 4 * phase);
        totalPower += powers[phase];
    }
    writeInput32(totalPower, TOTAL_ACTIVE_POWER);
}

void ModbusController::setSessionValues(int32_t startTime, int32_t finishTime, int32_t initialEnergy,
                                        int32_t lastEnergy, int32_t sessionStatus)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    // Widened before subtracting to avoid 32-bit overflow; meter readings of 1000 and then 5200
    // give 4200.
    writeInput32(static_cast<int64_t>(lastEnergy) - initialEnergy, SESSION_ENERGY);
    writeTimeOfDay(startTime, SESSION_START);
    writeTimeOfDay(finishTime, SESSION_END);
    // Has to come after the writes above, which it overrides: a stopped session shows no energy,
    // offered current or start time, but keeps its end time. Holding the lock hides the values
    // written in between.
    if (sessionStatus == SESSION_STOPPED) {
        writeInput32(0, SESSION_ENERGY);
        writeInput(0, OFFERED_CURRENT);
        writeInput32(0, SESSION_START);
    }
}

void ModbusController::setSerialNumber(const std::string &text)
{
    setInputText(text, SERIAL_NUMBER);
}

void ModbusController::setChargePointId(const std::string &text)
{
    setInputText(text, CHARGE_POINT_ID);
}

void ModbusController::setCustomer(const std::string &text)
{
    setInputText(text, CUSTOMER);
}

void ModbusController::setModel(const std::string &text)
{
    setInputText(text, MODEL);
}

void ModbusController::setVersionText(const std::string &hmiVersion, const std::string &controllerVersion)
{
    // "1.2" and "3.4" give "1.2-3.4"; the dash is there even when one part is empty.
    setInputText(hmiVersion + "-" + controllerVersion, VERSION);
}

void ModbusController::setMaximumCurrent(int32_t current)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    // Kept beside the register as the bound for client writes, and changed under the same lock so
    // the two agree.
    maximumCurrent_ = current;
    writeInput(current, MAXIMUM_CURRENT);
    // A current of 32 gives 7360. The product is formed in 64 bits and then split over two
    // registers.
    writeInput32(static_cast<int64_t>(current) * VOLTS_PER_PHASE, MAXIMUM_POWER);
}

void ModbusController::setPhaseType(int32_t phaseType)
{
    setInputRegister(phaseType, PHASE_TYPE);
}

void ModbusController::setOfferedCurrent(int32_t current)
{
    setInputRegister(current, OFFERED_CURRENT);
}

void ModbusController::setMinimumCurrent(int32_t current)
{
    setInputRegister(current, MINIMUM_CURRENT);
}

void ModbusController::setProximityPilotCurrent(int32_t current)
{
    setInputRegister(current, PROXIMITY_PILOT_CURRENT);
}

// Shares its registers with setSessionValues, so the later call wins.
void ModbusController::setSessionEnergy(int64_t energy)
{
    setInputRegister32(energy, SESSION_ENERGY);
}

void ModbusController::setSessionDuration(int64_t seconds)
{
    setInputRegister32(seconds, SESSION_DURATION);
}

void ModbusController::setFailsafeCurrent(int32_t current)
{
    setHoldingRegister(current, FAILSAFE_CURRENT);
}

void ModbusController::setFailsafeTimeout(int32_t timeout)
{
    setHoldingRegister(timeout, FAILSAFE_TIMEOUT);
}

void ModbusController::setRegbridgeCurrent(int32_t current)
{
    setHoldingRegister(current, REGBRIDGE_CURRENT);
}

void ModbusController::setAliveWord(int32_t value)
{
    setHoldingRegister(value, ALIVE_WORD);
}

uint16_t ModbusController::takeAliveWord()
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    uint16_t word = mapping_->tab_registers[ALIVE_WORD];
    // Uses the helper because the lock is already held; setAliveWord would lock it again and hang.
    writeHolding(0, ALIVE_WORD);
    return word;
}

uint16_t ModbusController::inputRegister(int address)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    return mapping_->tab_input_registers[address];
}

uint16_t ModbusController::holdingRegister(int address)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    return mapping_->tab_registers[address];
}
