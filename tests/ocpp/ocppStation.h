// One ocpp program in the sandbox against the stand-in agent and web-config
// publisher, with its day log to wait on.
#pragma once

#include "child_process.h"
#include "frame.h"
#include "station_agent.h"
#include "webconfig_publisher.h"

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

class OcppStation {
public:
    OcppStation();  // writes the fixture databases, starts the agent and the publisher
    ~OcppStation();

    void startProgram();
    // The first line of today's ocpp day log matching the pattern, within the timeout.
    bool waitForLog(const std::string &pattern, std::chrono::milliseconds timeout);
    // Bodies of the frames the program sent to the router, oldest first.
    std::vector<std::string> sentBodies() const;
    // Waits until the program has sent a frame of this type after frame number `from`.
    bool waitForSent(const std::string &type, std::chrono::milliseconds timeout, size_t from = 0);
    // Waits until the program has sent `count` frames of this type in all.
    bool waitForSentCount(const std::string &type, size_t count, std::chrono::milliseconds timeout) const;

    standins::StationAgent agent;
    std::unique_ptr<standins::WebConfigPublisher> webconfig;
    harness::ChildProcess program;
    std::string logFile;
};
