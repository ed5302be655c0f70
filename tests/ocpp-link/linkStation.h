// A station with the real ocpp program, the stand-in agent and the local
// central system, for the tests of the link.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "central_system.h"
#include "child_process.h"
#include "fixtures.h"
#include "station_agent.h"

class LinkStation : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the central system, writes the databases (OCPP on, the central
    // system's URL, the overrides) and starts ocpp.
    // beforeProgram runs once the central system is up, before ocpp starts.
    void startStation(const harness::CentralSystem::Options &options,
                      const std::vector<fixtures::Override> &overrides = {},
                      const std::function<void()> &beforeProgram = nullptr);
    // The same with a central system of the test's own at the URL.
    void startProgram(const std::string &centralSystemUrl, const std::vector<fixtures::Override> &overrides = {},
                      const std::function<void()> &beforeProgram = nullptr);
    // A line of ocpp's day log written by this test's run that matches.
    bool waitForLog(const std::string &pattern, std::chrono::milliseconds timeout);
    // The same from a line count on (logLines() before the event).
    bool waitForLogFrom(size_t from, const std::string &pattern, std::chrono::milliseconds timeout);
    size_t logLines();
    // What this test's run wrote to the day log.
    std::string logText();
    // The station's inbound calls of that action recorded so far.
    std::vector<harness::CentralSystem::Record> callsOf(const std::string &action);
    void expectNoValidationFailures();

    static const char *const chargePointId;
    standins::StationAgent agent;
    harness::CentralSystem central;
    harness::ChildProcess ocpp;
    size_t firstLogLine = 0;  // the day log is shared by the tests of one sandbox
};
