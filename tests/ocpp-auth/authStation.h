// One ocpp program with the stand-in agent, the stand-in smart-charging
// service and, when online, the strict local central system, for the tests
// of the road of one card.
#pragma once

#include "central_system.h"
#include "fixtures.h"
#include "ocppStation.h"
#include "smartcharge_service.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

class AuthStation : public ::testing::Test {
protected:
    void TearDown() override;

    // Online: the central system runs and ocpp waits until its boot is accepted.
    // Offline: the address leads nowhere and ocpp waits until it found that out.
    void startOnline(const std::vector<fixtures::Override> &overrides = {},
                     const harness::CentralSystem::Options &options = {});
    void startOffline(const std::vector<fixtures::Override> &overrides = {});

    // The agent reads a card; returns the agent's frame count before it.
    size_t present(const std::string &idTag);
    // The idTagInfo of the next AuthorizationResponse after frame `from`.
    std::optional<nlohmann::json> authorizationResponse(size_t from, std::chrono::milliseconds timeout);
    // Every AuthorizationResponse idTagInfo after frame `from`.
    std::vector<nlohmann::json> authorizationResponses(size_t from);
    // The next power-board command (commandId) after frame `from` of the agent, with its payload.
    std::optional<nlohmann::json> boardCommand(size_t from, int commandId, std::chrono::milliseconds timeout);
    // A start (1) or stop (2) command on the smart-charging link after frame `from` of the service.
    bool smartCommand(size_t from, int commandId, std::chrono::milliseconds timeout);
    // A StatusNotification with this status after record `from` of the central system.
    bool statusNotification(size_t from, const std::string &status, std::chrono::milliseconds timeout);
    // The Authorize calls that reached the central system.
    std::vector<nlohmann::json> authorizeCalls();
    void sendToOcpp(const nlohmann::json &message);
    void expectNoValidationFailures();

    OcppStation station;  // fixture databases, stand-in agent, a fresh day log
    harness::CentralSystem central;
    standins::SmartChargeService smart;

private:
    void start(const std::string &address, const std::vector<fixtures::Override> &overrides,
               const std::string &readyLine);
};

// Figures of a running program for the benchmarks: utime + stime in
// milliseconds and the resident set in kB, from /proc.
double processCpuMilliseconds(pid_t pid);
long processResidentKilobytes(pid_t pid);
