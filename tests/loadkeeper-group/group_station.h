// One station of a load-management group for whole-program tests: its own
// network, IPC and mount namespaces (held by station-node), its own stand-in
// agent reached through the station's /var/lib, and loadkeeper started and
// stopped inside the namespaces with nsenter.
#pragma once

#include "child_process.h"
#include "station_agent.h"

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

struct StationSetup {
    std::string name;     // "a": files under /tmp/group-a
    std::string address;  // "10.23.0.1/24", or "loopback" to share the test's loopback
    bool master = false;
    std::string serial;
    int phases = 3;
};

// Runs a command to its end; its exit status (-1 when it did not end in time).
int runCommand(const std::vector<std::string> &argv);

class GroupStation {
public:
    GroupStation(const StationSetup &setup, int limitPerPhase);
    ~GroupStation();

    // Namespaces, station files and agent; with a bridge, the station's eth0
    // is the peer of a veth whose other end joins the bridge.
    void start(const std::string &bridge);
    void startLoadkeeper(const std::vector<std::string> &arguments = {});
    void stopLoadkeeper();

    standins::StationAgent &agent() { return *agent_; }
    const StationSetup &setup() const { return setup_; }
    std::string dayLog() const;
    size_t logLines() const;
    std::optional<std::string> waitForLog(const std::string &pattern, std::chrono::milliseconds timeout,
                                          size_t fromLine = 0) const;
    // Tells loadkeeper what the power board would: connector status and measured currents.
    void sendStatus(const std::string &status);
    void sendCurrents(int milliamperes);
    // The dlmAvailableCurrent values the agent got, in order, with their times.
    std::vector<std::pair<std::chrono::system_clock::time_point, int>> availableCurrents() const;

private:
    StationSetup setup_;
    std::string dir_;
    harness::ChildProcess holder_;
    harness::ChildProcess loadkeeper_;
    std::unique_ptr<standins::StationAgent> agent_;
};
