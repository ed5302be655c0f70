// Figures, not a test: BENCH_FRAMES transaction frames (300 when unset)
// stored while the central system is away (MeterValues every second of an
// offline transaction, closed by its card), then replayed once it is back.
// Prints ocpp's CPU time per stored and per replayed frame and the wall time
// of the replay against its pace of one row every 2 s. Run it with
// bench-replay.
#include "bench_figures.h"
#include "offlineStation.h"

#include <cstdio>
#include <cstdlib>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
class ReplayBench : public OfflineStation {};

// Seconds from the first replayed call after `from` to the last answer.
double replaySeconds(const std::vector<json> &records, size_t from)
{
    double first = 0, last = 0;
    for (size_t i = from; i < records.size(); i++) {
        const json &r = records[i];
        std::string method = r.value("method", "");
        bool transactionFrame = method == "StartTransaction" || method == "MeterValues" || method == "StopTransaction";
        if (!transactionFrame || r.value("outbound", false))
            continue;
        if (r.value("event", "") == "call" && first == 0)
            first = r.value("time", 0.0);
        if (r.value("event", "") == "callResult")
            last = r.value("time", 0.0);
    }
    return last - first;
}
}  // namespace

TEST_F(ReplayBench, StoredThenReplayed)
{
    const char *setting = std::getenv("BENCH_FRAMES");
    size_t frames = setting ? std::strtoul(setting, nullptr, 10) : 300;
    ASSERT_GE(frames, 3u);
    startStation({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "1"},
                  {fixtures::Db::Webconfig, "ocppConfigurations", "AllowOfflineTxForUnknownId", "TRUE"}});
    pid_t pid = station.program.pid();
    goOffline();
    double cpuBefore = processCpuMilliseconds(pid);
    chargeOffline("BENCH1");
    ASSERT_TRUE(waitForStored("MeterValues", frames - 2, std::chrono::seconds(frames * 2 + 30)));
    stopByCard("BENCH1");
    ASSERT_TRUE(waitForStored("StopTransaction", 1));
    station.agent.unplug();
    double storing = processCpuMilliseconds(pid) - cpuBefore;
    std::vector<StoredFrame> stored = storedFrames();

    size_t logFrom = logMark();
    cpuBefore = processCpuMilliseconds(pid);
    size_t from = comeBack();
    ASSERT_TRUE(waitForReplayDone(logFrom, std::chrono::seconds(stored.size() * 3 + 60)));
    double replaying = processCpuMilliseconds(pid) - cpuBefore;
    double wall = replaySeconds(central.records(), from);
    std::vector<json> delivered = expectDelivered(stored);

    std::printf("frames stored offline: %zu, replayed: %zu\n", stored.size(), delivered.size());
    std::printf("ocpp CPU time storing: %.0f ms, %.2f ms per frame\n", storing, storing / stored.size());
    std::printf("ocpp CPU time from the reconnection to the end of the replay: %.0f ms\n", replaying);
    harness::printSummary("replay CPU ms per frame against storing one", replaying / stored.size(),
                          storing / stored.size());
    harness::printSummary("replay wall s against one row every 2 s", wall, 2.0 * (stored.size() - 1));
    expectStoreEmptyAndFilesParse();
}
