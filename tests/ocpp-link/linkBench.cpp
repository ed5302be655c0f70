// Figures of the idle link (not a test): resident memory of ocpp after boot,
// its CPU time over a minute of heartbeats, and the round trip of a request
// the station answers at once through its outgoing queue, sent a random pause
// after the previous answer and timed by the central system's own records,
// with the CPU time those trips took. With NumberOfConnectors 2 every received
// message takes the connector-group master's route first. Run through
// bench-link, inside the sandbox.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "bench_figures.h"
#include "central_system.h"
#include "child_process.h"
#include "fixtures.h"
#include "station_agent.h"
#include "station_files.h"

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The goal for a request answered at once, at the 95th percentile.
const double goalMilliseconds = 5.0;

long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// User and system time of the process in milliseconds.
long cpuMilliseconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; i++) {
        if (i == 14)
            utime = std::atol(field.c_str());
        if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// Seconds between the central system's call with this message id and its result.
std::optional<double> roundTrip(const std::vector<harness::CentralSystem::Record> &records, size_t from)
{
    std::optional<double> sent;
    std::string messageId;
    for (size_t i = from; i < records.size(); i++) {
        const auto &record = records[i];
        if (!sent && record.value("event", "") == "call" && record.value("outbound", false) &&
            record.value("method", "") == "DataTransfer") {
            sent = record.value("time", 0.0);
            messageId = record.value("messageId", "");
        } else if (sent && record.value("event", "") == "callResult" && record.value("messageId", "") == messageId) {
            return record.value("time", 0.0) - *sent;
        }
    }
    return std::nullopt;
}

size_t heartbeats(const harness::CentralSystem &central)
{
    auto records = central.records();
    return std::count_if(records.begin(), records.end(), [](const auto &record) {
        return record.value("event", "") == "call" && record.value("method", "") == "Heartbeat";
    });
}

}  // namespace

int main(int argc, char **argv)
{
    int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
    int roundTrips = argc > 2 ? std::atoi(argv[2]) : 500;
    const char *connectors = argc > 3 ? argv[3] : "1";

    harness::CentralSystem central;
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 10;
    central.start(options);
    fixtures::writeAll({{fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"},
                        {fixtures::Db::Webconfig, "ocppSettings", "centralSystemAddress", central.url() + "/ocpp"},
                        {fixtures::Db::Webconfig, "ocppSettings", "chargePointId", "NQX36-BENCH"},
                        {fixtures::Db::Webconfig, "ocppConfigurations", "NumberOfConnectors", connectors}});
    printf("NumberOfConnectors %s\n", connectors);
    standins::StationAgent agent;
    agent.start();
    harness::ChildProcess ocpp;
    ocpp.start({harness::binaryPath("ocpp/ocpp")});
    if (!central.waitForCall("BootNotification", 60s)) {
        fprintf(stderr, "no BootNotification\n");
        return 1;
    }
    std::this_thread::sleep_for(3s);
    printf("resident memory after boot: %ld kB\n", residentKilobytes(ocpp.pid()));

    long cpuBefore = cpuMilliseconds(ocpp.pid());
    size_t heartbeatsBefore = heartbeats(central);
    std::this_thread::sleep_for(seconds(idleSeconds));
    printf("CPU time over %d s idle: %ld ms (%zu heartbeats)\n", idleSeconds, cpuMilliseconds(ocpp.pid()) - cpuBefore,
           heartbeats(central) - heartbeatsBefore);

    std::vector<double> milliseconds;
    harness::RandomPauses pauses(110ms, 400ms);  // longer than the sender's least gap between frames
    cpuBefore = cpuMilliseconds(ocpp.pid());
    for (int i = 0; i < roundTrips; i++) {
        std::this_thread::sleep_for(pauses.next());
        std::string tag = "trip" + std::to_string(i);
        size_t from = central.records().size();
        central.call("DataTransfer", {{"vendorId", "bench"}}, tag);
        auto answered = central.waitFor([&](const auto &record) { return record.value("tag", "") == tag; }, 5s);
        std::optional<double> seconds = answered ? roundTrip(central.records(), from) : std::nullopt;
        if (seconds)
            milliseconds.push_back(*seconds * 1000);
    }
    if (!milliseconds.empty()) {
        harness::Spread spread = harness::spreadOf(milliseconds);
        printf("request to answer at the central system: %zu of %d trips, 110 to 400 ms apart\n", milliseconds.size(),
               roundTrips);
        harness::printSpread("request to answer", spread, "ms");
        harness::printSummary("link p95 ms against the goal", spread.p95, goalMilliseconds);
    }
    printf("CPU time over the %d trips: %ld ms\n", roundTrips, cpuMilliseconds(ocpp.pid()) - cpuBefore);
    ocpp.stop();
    return 0;
}
