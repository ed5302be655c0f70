// One display under test: Xvfb, the stand-in agent and web-configuration
// service, and the ui program, each started afresh inside the sandbox.
#pragma once

#include <QImage>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixtures.h"
#include "station_agent.h"
#include "webconfig_publisher.h"

class DisplayStation
{
public:
    explicit DisplayStation(const std::vector<fixtures::Override> &overrides = {});
    ~DisplayStation();

    standins::StationAgent agent;
    std::unique_ptr<standins::WebConfigPublisher> webconfig;

    // Starts ui and waits until it asked the agent for the station state.
    void startUi();
    void stopUi();

    std::string logFile() const;
    size_t logMark() const;  // lines of the day log so far
    // Waits for the NOTICE line of a screen logged after the mark; false on time-out.
    bool waitForScreen(const std::string &name, size_t fromLine, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForLog(const std::string &pattern, size_t fromLine, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Screen names in the order they were shown since the mark.
    std::vector<std::string> screensSince(size_t fromLine) const;

    // Saves a screenshot under $STATION_ROOT/screens and returns it.
    QImage screenshot(const std::string &name);
    std::string runTool(const std::vector<std::string> &argv);  // output of a short X tool

private:
    harness::ChildProcess xvfb;
    harness::ChildProcess ui;
};

// True when an image shows more than one colour in a meaningful share.
bool looksDrawn(const QImage &image);
