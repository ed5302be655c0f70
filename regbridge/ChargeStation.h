#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "BusLink.h"
#include "ChargePointData.h"
#include "ModbusController.h"
#include "ProcessRunner.h"
#include "StationDatabase.h"

class MessageReader;

struct DatabasePaths {
    std::string agent = "/var/lib/holmak/agent.db";
    std::string system = "/usr/lib/holmak/system.db";
    std::string factory = "/run/media/mmcblk1p3/mfgstore.db";
    std::string webconfig = "/var/lib/holmak/webconfig.db";
};

// What the station hub talks to; the program passes the real ones, tests
// pass fakes, fixture paths, a free port and a short watchdog second.
struct StationEnvironment {
    std::unique_ptr<BusLink> bus;
    std::unique_ptr<ProcessRunner> processRunner;
    DatabasePaths databases;
    ModbusEndpoint modbusEndpoint;
    DatabaseRetry databaseRetry;
    std::chrono::milliseconds watchdogSecond{1000};

    static StationEnvironment station();
};

// The station data hub: reads the databases at start, keeps every value the
// registers show and follows the agent's notifications on the bus.
class ChargeStation {
public:
    explicit ChargeStation(StationEnvironment environment);
    ChargeStation(const ChargeStation &) = delete;
    ChargeStation &operator=(const ChargeStation &) = delete;

    // Date and time, clock-jump watch, session progress and fail-safe watchdog.
    void startWorkers();
    [[noreturn]] void receiveMessages();
    void handleFrame(const std::string &frame);
    void dispatchMessage(const nlohmann::json &message);

    // One second of the session-progress thread.
    void updateSessionProgress(std::time_t now);
    // One check of the fail-safe watchdog and the wait that follows it.
    void checkFailsafe();
    void waitCheckPeriod();

    ModbusController &modbus() { return *modbus_; }
    ChargePointData chargePointData();
    int32_t stationStatus() const { return stationStatus_; }

private:
    void readActiveSession();
    void readChargePointRow();
    void readStationDetails();
    void readHmiVersion();
    void readFactoryDetails();
    void readChargePointId();
    void readSingleText(const std::string &database, const char *statement, std::string &field);
    void writeAllRegisters();

    [[noreturn]] void trackSessionProgress();
    [[noreturn]] void superviseFailsafe();
    void refreshCheckPeriod();

    // Stores data.value of a single-value message and refreshes its register;
    // answers whether the message held a usable value.
    bool storeDataValue(MessageReader &reader, int32_t &field, void (ModbusController::*setter)(int32_t));
    void onStatusNotification(MessageReader &reader);
    void onMeterValues(MessageReader &reader);
    void onStationStatus(MessageReader &reader);
    void onSessionStatus(MessageReader &reader);
    void onSerialNumber(MessageReader &reader);
    void onPowerOptimizerLimits(MessageReader &reader);
    void onOcppUpdate(MessageReader &reader);
    void onAuthorizationStatus(MessageReader &reader);
    void onCurrentOffered(MessageReader &reader);
    void onControllerVersion(MessageReader &reader);

    std::unique_ptr<BusLink> bus_;
    std::unique_ptr<ProcessRunner> processRunner_;
    std::unique_ptr<ModbusController> modbus_;
    DatabasePaths databases_;
    DatabaseRetry databaseRetry_;
    std::chrono::milliseconds watchdogSecond_;

    ChargePointData chargePoint_;
    int32_t stationStatus_ = STATION_INITIALIZING;
    int32_t phaseType_ = 0;
    int32_t powerOptimizer_ = 0;
    int32_t powerOptimizerMinimum_ = 0;
    int32_t powerOptimizerMaximum_ = 0;
    std::string serialNumber_;
    std::string customer_;
    std::string model_;
    std::string hmiVersion_;
    std::string controllerVersion_;
    std::string chargePointId_;
    uint8_t missedCheck_ = 0;
    bool periodLogged_ = false;
};
