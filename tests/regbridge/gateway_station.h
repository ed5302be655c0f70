// One station around the real regbridge binary for whole-program tests: the
// fixture databases, the stand-in agent in this process, the program (alone
// or under the stand-in service manager) and a Modbus TCP client.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <modbus.h>

#include "child_process.h"
#include "fixtures.h"
#include "frame.h"
#include "station_agent.h"

namespace gateway {

using namespace std::chrono_literals;

constexpr const char *kLogPrefix = "/var/log/regbridge";
constexpr const char *kRestartCommand = "systemctl restart regbridge";

// A libmodbus client of the gateway on 127.0.0.1:502.
class ModbusClient {
public:
    ModbusClient();
    ~ModbusClient();
    ModbusClient(const ModbusClient &) = delete;
    ModbusClient &operator=(const ModbusClient &) = delete;

    modbus_t *context() { return context_; }
    // The registers, or an empty vector after a failed request (errno set).
    std::vector<uint16_t> inputs(int address, int count);
    std::vector<uint16_t> holdings(int address, int count);
    bool write(int address, uint16_t value);
    bool write(int address, const std::vector<uint16_t> &values);

private:
    modbus_t *context_;
};

// The registers of a text block holding the text: one byte each, then zeros.
std::vector<uint16_t> textRegisters(const std::string &text, int length);
// A 32-bit value as its two registers, high word first.
std::vector<uint16_t> pair(uint32_t value);
// Local time of day as HHMMSS.
uint32_t timeOfDay(long epochSeconds);

// Polls until the registers read as expected; answers the last reading.
std::vector<uint16_t> waitForInputs(ModbusClient &client, int address, const std::vector<uint16_t> &expected,
                                    std::chrono::milliseconds timeout = 5s);
std::vector<uint16_t> waitForHoldings(ModbusClient &client, int address, const std::vector<uint16_t> &expected,
                                      std::chrono::milliseconds timeout = 5s);

class GatewayStation {
public:
    struct Options {
        std::vector<fixtures::Override> overrides;
        bool supervised = false;  // under station-sim/supervise, so a restart starts it again
    };

    explicit GatewayStation(const Options &options);
    GatewayStation() : GatewayStation(Options{}) {}
    ~GatewayStation();

    standins::StationAgent agent;
    harness::ChildProcess program;

    // Log lines written since this station started.
    std::optional<std::string> waitForLog(const std::string &pattern, std::chrono::milliseconds timeout,
                                          size_t fromLine = 0);
    size_t logLines() const;
    // A frame the gateway sent to the agent, after frame number `from`.
    std::optional<standins::Frame> waitForSent(const std::string &type, std::chrono::milliseconds timeout,
                                               size_t from = 0);
    std::vector<std::string> sentBodies(const std::string &type) const;
    // The settings messages (failsafeCurrent, failsafeTimeout, regbridgeCurrent) the
    // gateway sent after frame number `from`, once `expected` of them arrived and
    // a moment longer for any extra one.
    std::vector<std::string> settingsSentAfter(size_t from, size_t expected, std::chrono::milliseconds timeout);
    // Restart requests the stand-in service manager recorded since this station started.
    size_t restartCount() const;

private:
    size_t recordedRestarts() const;

    std::string logFile_;
    size_t firstLogLine_;
    size_t firstRestarts_;
};

// A setting message as the gateway and the agent write it.
std::string setting(const std::string &type, int value);
// chargePoints column override in agent.db.
fixtures::Override chargePoint(const std::string &column, const std::string &value);

}  // namespace gateway
