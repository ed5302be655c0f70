#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include <modbus.h>

#include "BusLink.h"
#include "ChargePointData.h"
#include "RegisterMap.h"
#include "RequestForwarding.h"

// Modbus TCP has no login: the loopback address is the access control.
struct ModbusEndpoint {
    std::string address = "127.0.0.1";
    int port = 502;
};

// The Modbus TCP server and its register mapping. The register lock guards
// the mapping and the station values several threads read; the condition
// variable wakes the fail-safe watchdog.
class ModbusController {
public:
    explicit ModbusController(BusLink &bus, ModbusEndpoint endpoint = ModbusEndpoint());
    ModbusController(const ModbusController &) = delete;
    ModbusController &operator=(const ModbusController &) = delete;
    ~ModbusController();

    std::mutex &registerLock() { return registerMutex_; }
    std::condition_variable &failsafeWake() { return failsafeWake_; }
    bool clientConnected() const { return connected_.load() != 0; }

    // Server: listens once and serves one client after the other.
    [[noreturn]] void serveClients();
    // Answers the listening socket, or -1 after logging the failure.
    int listenForClients();
    // Accepts and serves one client until it leaves; false when accepting
    // failed and the listening socket was given up.
    bool serveNextClient(int &listenSocket);
    // Answers one received request on the client's socket: a write with a
    // bad frame or a setting out of bounds gets an exception and changes
    // nothing; a write answered from the mapping is forwarded to the agent.
    void handleRequest(const uint8_t *request, int length);
    // Where the answers go: the accepted client's socket, or a test's.
    void setClientSocket(int socket) { modbus_set_socket(context_, socket); }
    // libmodbus waits this long after some refused requests before it
    // flushes the socket (half a second by default).
    void setResponseTimeout(uint32_t seconds, uint32_t microseconds)
    {
        modbus_set_response_timeout(context_, seconds, microseconds);
    }

    // Date and time registers and the wall-clock jump watch.
    void startClockThreads();
    void writeDateTime(std::time_t now);
    // Answers whether the wall clock jumped since the last reading.
    bool checkClockJump(int64_t wallClockMs);

    void setInputRegister(int32_t value, int address);
    void setHoldingRegister(int32_t value, int address);
    void setInputRegister32(int64_t value, int address);
    void setInputText(const std::string &text, RegisterMap::TextBlock block);

    void setConnectorStatus(int32_t status, int32_t vendorErrorCode);
    void setEquipmentState(int32_t stationStatus, int32_t connectorStatus);
    void setCableState(int32_t pilotState, int32_t proximityState);
    void setMeterValues(int64_t energy, const std::array<int32_t, PHASE_COUNT> &currents,
                        const std::array<int32_t, PHASE_COUNT> &powers,
                        const std::array<int32_t, PHASE_COUNT> &voltages);
    void setSessionValues(int32_t startTime, int32_t finishTime, int32_t initialEnergy, int32_t lastEnergy,
                          int32_t sessionStatus);

    void setSerialNumber(const std::string &text);
    void setChargePointId(const std::string &text);
    void setCustomer(const std::string &text);
    void setModel(const std::string &text);
    void setVersionText(const std::string &hmiVersion, const std::string &controllerVersion);
    void setMaximumCurrent(int32_t current);
    void setPhaseType(int32_t phaseType);
    void setOfferedCurrent(int32_t current);
    void setMinimumCurrent(int32_t current);
    void setProximityPilotCurrent(int32_t current);
    void setSessionEnergy(int64_t energy);
    void setSessionDuration(int64_t seconds);
    void setFailsafeCurrent(int32_t current);
    void setFailsafeTimeout(int32_t timeout);
    void setRegbridgeCurrent(int32_t current);
    void setAliveWord(int32_t value);
    // Reads the alive word and clears it in one step, so a write that lands
    // between the check and the clearing is not lost.
    uint16_t takeAliveWord();

    uint16_t inputRegister(int address);
    uint16_t holdingRegister(int address);

private:
    [[noreturn]] void updateDateTime();
    [[noreturn]] void watchClockJumps();
    void serveConnection();
    void forwardClientWrite(const std::vector<SettingWrite> &settings);

    // The caller holds the register lock.
    void writeInput(int64_t value, int address, bool logChange = true);
    void writeHolding(int64_t value, int address);
    void writeInput32(int64_t value, int address);
    void writeText(const std::string &text, RegisterMap::TextBlock block);
    void writeTimeOfDay(std::time_t time, int address);

    BusLink &bus_;
    ModbusEndpoint endpoint_;
    modbus_t *context_ = nullptr;
    modbus_mapping_t *mapping_ = nullptr;
    std::atomic<uint8_t> connected_{0};
    int32_t maximumCurrent_ = 0;  // bound of the written currents, under the register lock
    std::mutex registerMutex_;
    std::condition_variable failsafeWake_;
    int64_t lastWallClockMs_ = -1;
};
