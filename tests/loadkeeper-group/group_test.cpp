// Whole-program tests of the station group. Each station runs loadkeeper in
// network, IPC and mount namespaces of its own (the work-queue keys and the
// station paths are fixed) with its own stand-in agent. For the group of
// three, the test's own sandbox holds a bridge and every station's eth0 is
// one end of a veth pair on it, so discovery broadcasts stay inside the
// sandbox. The simulation mode shares the test's loopback instead.
#include "group_station.h"

#include "frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

using namespace std::chrono_literals;

namespace {

constexpr int kLimit = 20;  // A per phase

// Merges the stations' allowances in time order, each station counted from
// the first allowance its vehicle got from the master (before it, the station
// offers its own minimum to no vehicle of the master's queue). The master
// sends the allowances of one run together, so they are added up once a run's
// messages are in (nothing new for 300 ms): they must never exceed the supply.
void expectTotalsWithinLimit(const std::vector<GroupStation *> &stations,
                             const std::vector<std::chrono::system_clock::time_point> &countFrom)
{
    std::vector<std::tuple<std::chrono::system_clock::time_point, size_t, int>> events;
    for (size_t i = 0; i < stations.size(); ++i)
        for (const auto &value : stations[i]->availableCurrents())
            if (value.first >= countFrom[i]) events.emplace_back(value.first, i, value.second);
    std::sort(events.begin(), events.end());
    std::vector<int> latest(stations.size(), 0);
    for (size_t e = 0; e < events.size(); ++e) {
        latest[std::get<1>(events[e])] = std::get<2>(events[e]);
        if (e + 1 < events.size() && std::get<0>(events[e + 1]) - std::get<0>(events[e]) < 300ms) continue;
        int total = 0;
        std::string shares;
        for (size_t i = 0; i < latest.size(); ++i) {
            total += latest[i];
            shares += " " + stations[i]->setup().name + "=" + std::to_string(latest[i]);
        }
        EXPECT_LE(total, kLimit * 1000) << "allowances" << shares;
    }
}

void plugInAndCharge(GroupStation &station)
{
    station.sendStatus("ChargePointStatus.Charging");
    station.sendCurrents(16000);
}

// The next allowance a station's agent gets after frame `from`.
std::optional<standins::Frame> nextAllowance(GroupStation &station, size_t from, std::chrono::milliseconds timeout)
{
    return station.agent().waitFor(standins::receivedFrom("DLM", "dlmAvailableCurrent"), timeout, from);
}

int currentOf(const standins::Frame &frame)
{
    return nlohmann::json::parse(frame.body)["dlmAvailableCurrent"].value("current", -1);
}

int latestAllowance(const GroupStation &station)
{
    const auto values = station.availableCurrents();
    return values.empty() ? 0 : values.back().second;
}

bool eventually(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

TEST(StationGroup, SimulationModeLinksOverLoopbackWithoutDiscovery)
{
    GroupStation master({"sim-a", "loopback", true, "2001"}, kLimit);
    GroupStation slave({"sim-b", "loopback", false, "2002"}, kLimit);
    master.start("");
    slave.start("");
    master.startLoadkeeper({"slave", "127.0.0.1"});
    slave.startLoadkeeper({"slave", "127.0.0.1"});
    ASSERT_TRUE(master.waitForLog("simulation ip addr : 127.0.0.1", 5s));
    ASSERT_TRUE(master.waitForLog("MasterNode Created!", 15s));
    ASSERT_TRUE(slave.waitForLog("Client Connect Completed", 15s));
    ASSERT_TRUE(master.waitForLog("Client Connect Completed", 5s)) << "its own charge point links too";

    const size_t masterFrom = master.agent().frameCount();
    const size_t slaveFrom = slave.agent().frameCount();
    plugInAndCharge(master);
    plugInAndCharge(slave);
    const auto masterAllowance = nextAllowance(master, masterFrom, 15s);
    const auto slaveAllowance = nextAllowance(slave, slaveFrom, 15s);
    ASSERT_TRUE(masterAllowance && slaveAllowance);
    EXPECT_GE(currentOf(*slaveAllowance), 6000);
    std::this_thread::sleep_for(1500ms);  // the runs that follow the second vehicle
    expectTotalsWithinLimit({&master, &slave}, {masterAllowance->time, slaveAllowance->time});

    master.stopLoadkeeper();
    slave.stopLoadkeeper();
    EXPECT_FALSE(master.waitForLog("send udp broadcast", 0ms));
    EXPECT_FALSE(slave.waitForLog("send udp broadcast", 0ms));
}

TEST(StationGroup, GroupFormsSharesTheSupplyDropsALostSlaveAndSurvivesItsMaster)
{
    ASSERT_EQ(runCommand({"ip", "link", "add", "br0", "type", "bridge"}), 0);
    ASSERT_EQ(runCommand({"ip", "link", "set", "br0", "up"}), 0);
    GroupStation a({"a", "10.23.0.1/24", true, "1001"}, kLimit);
    GroupStation b({"b", "10.23.0.2/24", false, "1002"}, kLimit);
    GroupStation c({"c", "10.23.0.3/24", false, "1003"}, kLimit);
    const std::vector<GroupStation *> all = {&a, &b, &c};
    for (GroupStation *station : all) station->start("br0");
    for (GroupStation *station : all) station->startLoadkeeper();

    // The group forms: every station, the master's own included, reports its parameters to the master.
    const auto everyone = a.agent().waitFor(
        [](const standins::Frame &frame) {
            return standins::receivedFrom("DLM", "dlmSlaveGroupCpInformation")(frame) &&
                   frame.body.find("\"1001\"") != std::string::npos &&
                   frame.body.find("\"1002\"") != std::string::npos &&
                   frame.body.find("\"1003\"") != std::string::npos;
        },
        40s);
    ASSERT_TRUE(everyone) << "no group report with all three stations";
    EXPECT_TRUE(b.waitForLog("Master IP Adress: 10\\.23\\.0\\.1", 0ms));
    EXPECT_TRUE(a.waitForLog("Master IP Adress: 10\\.23\\.0\\.1", 0ms)) << "the master links to itself";

    // Every station's vehicle gets its share, and the shares fit the supply.
    std::vector<size_t> from;
    for (GroupStation *station : all) from.push_back(station->agent().frameCount());
    for (GroupStation *station : all) plugInAndCharge(*station);
    std::vector<std::chrono::system_clock::time_point> linkedSince;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto allowance = nextAllowance(*all[i], from[i], 20s);
        ASSERT_TRUE(allowance) << "no allowance at station " << all[i]->setup().name;
        EXPECT_GE(currentOf(*allowance), 6000);
        linkedSince.push_back(allowance->time);
    }
    std::this_thread::sleep_for(1500ms);
    expectTotalsWithinLimit(all, linkedSince);

    // A slave that goes away: reported disconnected, then dropped after the poll time-out.
    const size_t reportsFrom = a.agent().frameCount();
    const size_t masterLines = a.logLines();
    c.stopLoadkeeper();
    const auto disconnected = a.agent().waitFor(
        [](const standins::Frame &frame) {
            if (!standins::receivedFrom("DLM", "dlmMasterGroupCpInformation")(frame)) return false;
            const nlohmann::json body = nlohmann::json::parse(frame.body, nullptr, false);
            if (!body.is_object()) return false;
            for (const auto &row : body["dlmMasterGroupCpInformation"])
                if (row.value("serialNumber", "") == "1003") return row.value("connectionStatus", "") == "Disconnected";
            return false;
        },
        30s, reportsFrom);
    EXPECT_TRUE(disconnected) << "no report of station 1003 as disconnected";
    EXPECT_TRUE(a.waitForLog("slave disconnect found 1003", 40s, masterLines));
    // Its vehicle leaves the queue: the two left share what it had.
    EXPECT_TRUE(a.waitForLog("station 1003 lost, its vehicle leaves the queue", 5s, masterLines));
    EXPECT_TRUE(eventually([&] { return latestAllowance(a) + latestAllowance(b) > (kLimit - 6) * 1000; }, 10s))
        << "a=" << latestAllowance(a) << " b=" << latestAllowance(b);
    std::this_thread::sleep_for(1500ms);
    expectTotalsWithinLimit({&a, &b}, {linkedSince[0], linkedSince[1]});

    // The master goes away: the slave falls back to its minimum, and links again when it returns.
    const size_t slaveLines = b.logLines();
    a.stopLoadkeeper();
    ASSERT_TRUE(b.waitForLog("Slave Device Master Disconnect Detected", 25s, slaveLines));
    const auto values = b.availableCurrents();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().second, 6000);

    const size_t rejoinFrom = b.agent().frameCount();
    const size_t rejoinLines = b.logLines();
    const size_t restartLines = a.logLines();
    a.startLoadkeeper();
    ASSERT_TRUE(b.waitForLog("Client Connect Completed", 30s, rejoinLines));
    EXPECT_TRUE(a.waitForLog("ewp_num_of_entry: [1-9]", 20s, restartLines)) << "the previous run's rows";
    const auto again = nextAllowance(b, rejoinFrom, 20s);
    ASSERT_TRUE(again) << "no allowance after the master returned";
    // The master station's own vehicle is still there too.
    ASSERT_TRUE(a.waitForLog("Client Connect Completed", 10s, restartLines));
    const size_t masterRejoinFrom = a.agent().frameCount();  // after its first-parameters minimum
    plugInAndCharge(a);
    const auto masterAgain = nextAllowance(a, masterRejoinFrom, 20s);
    ASSERT_TRUE(masterAgain) << "no allowance for the master station's vehicle";
    EXPECT_TRUE(a.waitForLog("device_found", 0ms, restartLines)) << "a returning vehicle keeps its place";
    std::this_thread::sleep_for(1500ms);
    expectTotalsWithinLimit({&a, &b}, {masterAgain->time, again->time});
}

}  // namespace
