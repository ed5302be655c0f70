// What the stand-in agent knows about its station and reports on the bus.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace standins {

struct AgentState {
    // Station and connector
    std::string stationStatus = "Normal";  // ChargeStationStatus text
    std::string connectorStatus = "Available";
    std::string errorCode = "NoError";
    int vendorErrorCode = 0;
    int connectorId = 1;

    // Identity answers
    std::string acpwVersion = "2.4.1";
    std::string serialNumber = "3621000123";
    std::string imei = "356938035643809";
    std::string imsi = "286011234567890";
    std::string iccid = "8990011234567890123";

    // Power board: pilot 0 no vehicle, 2 plugged, 5 charging; proximity 1 no cable, 0 cable in.
    int pilotState = 0;
    int proximityState = 1;
    int pilotPlugged = 2;
    int pilotCharging = 5;
    int proximityCableIn = 0;
    int proximityNoCable = 1;

    // Meter: per phase mV, mA, W; total energy Wh (grows with each MeterValues)
    int voltageMilliVolt = 230000;
    int currentMilliAmp = 16000;
    int powerWatt = 3680;
    long energyWh = 152034;
    int energyStepWh = 120;

    // Session
    bool authorized = false;
    bool charging = false;
    long sessionStart = 0;
    long sessionFinish = 0;
    long sessionInitialEnergy = 0;

    // Regbridge settings, echoed back when they arrive
    int failsafeCurrent = 16;
    int failsafeTimeout = 20;
    int regbridgeCurrent = 32;

    // Load manager payloads (the values of the DlmMessage)
    nlohmann::json dlmSettings = {
        {"loadManagement", "Enabled"},
        {"cpRole", "Master"},
        {"totalCurrentLimitPerPhase", 63},
        {"supplyType", "Static"},
        {"loadManagementMode", "EquallyShared"},
        {"fifoPercentage", 50},
    };
    nlohmann::json dlmSlaveParameters = {
        {"serialNumber", "3621000123"},
        {"numberOfPhases", 3},
        {"SupportedCurrentMinMaxStepInfo", {{"1pmin", 6}, {"3pmin", 6}, {"max", 32}, {"step", 1}}},
        {"cpMode", "autoStart"},
    };
};

}  // namespace standins
