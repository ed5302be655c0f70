/*
 * Loads the station's state, mirrors it into the Modbus registers and then feeds bus frames to
 * dispatchMessage. The constructor does the loading and ends by writing the registers, so they are
 * filled before receiveMessages starts serving clients. startWorkers has to be called before
 * receiveMessages, which never returns. The threads are detached and keep using this object, so it
 * must outlive them.
 */
#include "ChargeStation.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "BusDealer.h"
#include "logging.h"

StationEnvironment StationEnvironment::station()
{
    StationEnvironment environment;
    environment.bus = std::make_unique<BusDealer>();
    environment.processRunner = std::make_unique<ForkExecRunner>();
    return environment;
}

ChargeStation::ChargeStation(StationEnvironment environment)
    : bus_(std::move(environment.bus)),
      processRunner_(std::move(environment.processRunner)),
      databases_(std::move(environment.databases)),
      databaseRetry_(environment.databaseRetry),
      watchdogSecond_(environment.watchdogSecond)
{
    // This runs while modbus_ is still null, so it must not use the controller or its register
    // lock.
    readChargePointRow();
    // The controller works with *bus_; since bus_ is declared before modbus_, it is also destroyed
    // after it.
    modbus_ = std::make_unique<ModbusController>(*bus_, std::move(environment.modbusEndpoint));
    readFactoryDetails();
    readStationDetails();
    readHmiVersion();
    readChargePointId();
    bus_->sendFrame(nlohmann::json{{"type", "GeneralStatus"}}.dump());
    writeAllRegisters();
}

void ChargeStation::writeAllRegisters()
{
    ModbusController &modbus = *modbus_;
    const ChargePointData &point = chargePoint_;
    modbus.setSerialNumber(serialNumber_);
    modbus.setEquipmentState(stationStatus_, point.connectorStatus);
    modbus.setOfferedCurrent(point.offeredCurrent);
    modbus.setMaximumCurrent(point.maximumCurrent);
    modbus.setMinimumCurrent(point.minimumCurrent);
    modbus.setCableState(point.pilotState, point.proximityState);
    modbus.setSessionValues(point.startTime, point.finishTime, point.initialEnergy, point.lastEnergy,
                            point.sessionStatus);
    modbus.setCustomer(customer_);
    modbus.setModel(model_);
    modbus.setPhaseType(phaseType_);
    modbus.setVersionText(hmiVersion_, controllerVersion_);
    modbus.setChargePointId(chargePointId_);
    modbus.setProximityPilotCurrent(point.proximityPilotCurrent);
    modbus.setConnectorStatus(point.connectorStatus, point.vendorErrorCode);
    // Until a bus message brings a total, meterTotal() adds the phases: 1000, 2000 and 500 give
    // 3500.
    modbus.setMeterValues(point.meterTotal(), point.current, point.activePower, point.voltage);
    modbus.setFailsafeCurrent(point.failsafeCurrent);
    modbus.setFailsafeTimeout(point.failsafeTimeout);
    modbus.setRegbridgeCurrent(point.regbridgeCurrent);
}

void ChargeStation::startWorkers()
{
    modbus_->startClockThreads();
    std::thread(&ChargeStation::trackSessionProgress, this).detach();
    std::thread(&ChargeStation::superviseFailsafe, this).detach();
}

void ChargeStation::receiveMessages()
{
    std::thread(&ModbusController::serveClients, modbus_.get()).detach();
    for (;;)
        handleFrame(bus_->receiveFrame());
}

void ChargeStation::handleFrame(const std::string &frame)
{
    // With exceptions switched off, bad JSON comes back as a discarded value, so one broken frame
    // cannot end the receive loop.
    nlohmann::json message = nlohmann::json::parse(frame, nullptr, false);
    if (message.is_discarded()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "dropped a bus frame of %zu bytes that is not JSON\n", frame.size());
        return;
    }
    dispatchMessage(message);
}

ChargePointData ChargeStation::chargePointData()
{
    // The copy is made under the lock, so the caller can read it afterwards without holding
    // anything.
    std::lock_guard<std::mutex> lock(modbus_->registerLock());
    return chargePoint_;
}
