/*
 * A station is brought up in stages: the constructor prepares the agent's state, start() makes the
 * directories, the agent and the process that holds the namespaces, and startLoadkeeper() enters
 * those namespaces by that process's pid. So start() has to succeed before loadkeeper can run,
 * while loadkeeper may be stopped and started again as the holder and agent stay up. The send
 * functions pass JSON through the agent to "DLM", and results are read back from the agent's
 * frames and the station's day log.
 */
#include "group_station.h"

#include "frame.h"
#include "station_files.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <sys/wait.h>

using namespace std::chrono_literals;

int runCommand(const std::vector<std::string> &argv)
{
    harness::ChildProcess process;
    process.start(argv);
    const std::optional<int> status = process.waitForExit(10s);
    // A command killed by a signal also gives -1. One still running after ten seconds is stopped
    // when process goes out of scope.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

GroupStation::GroupStation(const StationSetup &setup, int limitPerPhase) : setup_(setup), dir_("/tmp/group-" + setup.name)
{
    agent_ = std::make_unique<standins::StationAgent>("ipc://" + dir_ + "/var-lib/routing.ipc");
    // Set before the agent starts, so the role and limit are in place before loadkeeper can ask
    // for them.
    agent_->updateState([&](standins::AgentState &state) {
        state.dlmSettings = {{"loadManagement", "Enabled"},
                             {"cpRole", setup.master ? "Master" : "Slave"},
                             {"totalCurrentLimitPerPhase", limitPerPhase},
                             {"supplyType", "Static"},
                             {"loadManagementMode", "EquallyShared"}};
        state.dlmSlaveParameters = {
            {"serialNumber", setup.serial},
            {"numberOfPhases", setup.phases},
            {"SupportedCurrentMinMaxStepInfo", {{"1pmin", 6}, {"3pmin", 6}, {"max", 16}, {"step", 1}}},
            {"cpMode", "autoStart"}};
    });
}

GroupStation::~GroupStation()
{
    // Loadkeeper goes first because it lives in the holder's namespaces and talks to the agent.
    // The checks cover a station whose start() threw halfway or whose loadkeeper was stopped by
    // the test.
    if (loadkeeper_.running()) loadkeeper_.stop();
    if (holder_.running()) holder_.stop(200ms);
    agent_->stop();
}

void GroupStation::start(const std::string &bridge)
{
    // The agent's socket file lies in var-lib, so the directory must exist before the agent
    // starts.
    runCommand({"mkdir", "-p", dir_ + "/var-lib/holmak", dir_ + "/var-log"});
    agent_->start();
    // Without --fork, unshare replaces itself with station-node, so holder_.pid() is a process
    // inside the new namespaces.
    std::vector<std::string> holder = {"unshare", "--ipc", "--mount"};
    if (!bridge.empty()) holder.push_back("--net");
    holder.insert(holder.end(), {harness::sourcePath("tests/loadkeeper-group/station-node"), dir_, setup_.address});
    harness::ChildProcess::Options options;
    options.outputFile = harness::recordsDirectory() + "/group-" + setup_.name + "-holder.out";
    holder_.start(holder, options);
    if (!bridge.empty()) {
        // The peer end is moved by pid. Before this line appears, that pid could still be in the
        // test's own network namespace and eth0 would land there.
        if (!holder_.waitForOutput(std::regex("namespaces ready"), 10s))
            throw std::runtime_error("station " + setup_.name + " has no namespaces: " + holder_.output());
        // Linux allows 15 characters in an interface name and "veth-" takes 5, which leaves 10 for
        // the station's name.
        const std::string veth = "veth-" + setup_.name;
        if (runCommand({"ip", "link", "add", veth, "type", "veth", "peer", "name", "eth0", "netns",
                        std::to_string(holder_.pid())}) != 0 ||
            runCommand({"ip", "link", "set", veth, "master", bridge, "up"}) != 0)
            throw std::runtime_error("veth of station " + setup_.name + " not made");
    }
    if (!holder_.waitForOutput(std::regex("station ready"), 10s))
        throw std::runtime_error("station " + setup_.name + " not ready: " + holder_.output());
}

void GroupStation::startLoadkeeper(const std::vector<std::string> &arguments)
{
    std::vector<std::string> argv = {"nsenter", "--target", std::to_string(holder_.pid()), "--mount", "--ipc"};
    // start() decides on a network namespace by its bridge argument, this function by the address,
    // so "loopback" belongs with an empty bridge.
    if (setup_.address != "loopback") argv.push_back("--net");
    argv.push_back("--");
    argv.push_back(harness::binaryPath("loadkeeper/loadkeeper"));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    harness::ChildProcess::Options options;
    options.outputFile = harness::recordsDirectory() + "/group-" + setup_.name + "-loadkeeper.out";
    loadkeeper_.start(argv, options);
}

void GroupStation::stopLoadkeeper() { loadkeeper_.stop(); }

std::string GroupStation::dayLog() const
{
    // Only the file name is used: for station "a", "/var/log/dlm-05-03-2024.log" becomes
    // "/tmp/group-a/var-log/dlm-05-03-2024.log".
    const std::string name = harness::todayLogFile("/var/log/dlm");
    return dir_ + "/var-log/" + name.substr(name.rfind('/') + 1);
}

size_t GroupStation::logLines() const { return harness::lineCount(dayLog()); }

std::optional<std::string> GroupStation::waitForLog(const std::string &pattern, std::chrono::milliseconds timeout,
                                                    size_t fromLine) const
{
    return harness::waitForLine(dayLog(), std::regex(pattern), timeout, fromLine);
}

void GroupStation::sendStatus(const std::string &status)
{
    agent_->sendTo("DLM", nlohmann::json{{"dlmSlaveCpInformation", {{"chargePointStatus", status}}}}.dump());
}

void GroupStation::sendCurrents(int milliamperes)
{
    nlohmann::json values = nlohmann::json::array();
    // The three phases get the same current whatever setup_.phases says: 16000 gives three entries
    // of 16000.
    for (const char *phase : {"P1", "P2", "P3"}) values.push_back({{"current", milliamperes}, {"phase", phase}});
    agent_->sendTo("DLM", nlohmann::json{{"dlmInstantCurrent",
                                          {{"timestamp", "2026-12-26 10:00:00"}, {"currentValues", values}}}}
                              .dump());
}

std::vector<std::pair<std::chrono::system_clock::time_point, int>> GroupStation::availableCurrents() const
{
    std::vector<std::pair<std::chrono::system_clock::time_point, int>> values;
    const standins::FramePredicate match = standins::receivedFrom("DLM", "dlmAvailableCurrent");
    for (const standins::Frame &frame : agent_->frames()) {
        if (!match(frame)) continue;
        // With exceptions switched off a malformed body parses to a discarded value, which is no
        // object and is skipped below.
        const nlohmann::json body = nlohmann::json::parse(frame.body, nullptr, false);
        // An allowance without "current" is kept as -1, so it stays visible in the sequence.
        if (body.is_object()) values.emplace_back(frame.time, body["dlmAvailableCurrent"].value("current", -1));
    }
    return values;
}
