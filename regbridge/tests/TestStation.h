#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BusLink.h"
#include "ChargeStation.h"
#include "ProcessRunner.h"

// The registers of a text block holding the text: one byte each, then zeros.
std::vector<uint16_t> textRegisters(const std::string &text, int length);

// A setting message as the gateway and the agent write it.
std::string setting(const char *type, int value);

// Records every frame sent; never delivers one.
class FakeBus : public BusLink {
public:
    std::string receiveFrame() override { return {}; }
    void sendFrame(const std::string &text) override;
    std::vector<std::string> frames();
    void clear();

private:
    std::mutex mutex_;
    std::vector<std::string> frames_;
};

class FakeRunner : public ProcessRunner {
public:
    void run(const std::vector<std::string> &arguments) override { commands.push_back(arguments); }
    std::vector<std::vector<std::string>> commands;
};

// The four station databases in a fresh temporary folder, with one row each.
class FixtureDatabases {
public:
    FixtureDatabases();
    ~FixtureDatabases();

    const DatabasePaths &paths() const { return paths_; }
    void execute(const std::string &path, const std::string &sql);

private:
    std::string folder_;
    DatabasePaths paths_;
};

// A station hub on fixture databases with a fake bus and runner; no
// sockets, no threads.
struct TestStation {
    explicit TestStation(FixtureDatabases &databases, std::chrono::milliseconds watchdogSecond = std::chrono::milliseconds(10));

    FakeBus *bus;
    FakeRunner *runner;
    std::unique_ptr<ChargeStation> station;

    ModbusController &modbus() { return station->modbus(); }
    void receive(const std::string &frame) { station->handleFrame(frame); }
    std::vector<uint16_t> inputRegisters();
    std::vector<uint16_t> holdingRegisters();
};
