#include "ocppStation.h"

#include "fixtures.h"
#include "station_files.h"

#include <algorithm>
#include <cstdio>
#include <thread>

OcppStation::OcppStation()
{
    fixtures::writeAll();
    logFile = harness::todayLogFile("/var/log/ocpp");
    // Lines left by an earlier test would otherwise satisfy waitForLog at once.
    std::remove(logFile.c_str());
    agent.start();
    webconfig = std::make_unique<standins::WebConfigPublisher>();
}

OcppStation::~OcppStation()
{
    // The program goes first, while the agent and the publisher it talks to still exist.
    program.stop();
    agent.stop();
}

void OcppStation::startProgram()
{
    program.start({harness::binaryPath("ocpp/ocpp")});
}

bool OcppStation::waitForLog(const std::string &pattern, std::chrono::milliseconds timeout)
{
    // The pattern is a regular expression, so literal parentheses and dots need escaping.
    return harness::waitForLine(logFile, std::regex(pattern), timeout).has_value();
}

std::vector<std::string> OcppStation::sentBodies() const
{
    std::vector<std::string> bodies;
    // Direction is seen from the agent: In is what ocpp sent.
    for (const standins::Frame &frame : agent.frames())
        if (frame.direction == standins::Frame::Direction::In && frame.peer == "OCPP1.6")
            bodies.push_back(frame.body);
    return bodies;
}

bool OcppStation::waitForSent(const std::string &type, std::chrono::milliseconds timeout, size_t from)
{
    return agent.waitFor(standins::receivedFrom("OCPP1.6", type), timeout, from).has_value();
}

bool OcppStation::waitForSentCount(const std::string &type, size_t count, std::chrono::milliseconds timeout) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<std::string> bodies = sentBodies();
        size_t seen = std::count_if(bodies.begin(), bodies.end(),
                                    [&](const std::string &body) { return standins::messageType(body) == type; });
        // Counts from the agent's first frame and accepts more than `count`, so it shows a
        // minimum, not an exact number.
        if (seen >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
