// Figures, not a test: a firmware image of BENCH_MEGABYTES (100 when unset)
// downloaded by ocpp from the loopback file server, and by the curl command
// from the same URL, BENCH_RUNS times (3). Each run is timed from the moment
// the server reads the request: for ocpp until its "Downloaded" reaches the
// central system (its fsync and the notification included), for curl until
// the command ends. Prints both rates, ocpp's CPU time over its downloads and
// the heartbeats it sent meanwhile. Run it with bench-firmware.
#include "firmwareStation.h"
#include "bench_figures.h"
#include "loopbackFileServer.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const int heartbeatInterval = 2;
const char curlOutput[] = "/var/lib/holmak/curl-bench.download";

class FirmwareBench : public FirmwareStation {};

int setting(const char *name, int fallback)
{
    const char *text = std::getenv(name);
    return text ? std::atoi(text) : fallback;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

TEST_F(FirmwareBench, HundredMegabytesFromTheLoopbackServer)
{
    const int megabytes = setting("BENCH_MEGABYTES", 100);
    const int runs = setting("BENCH_RUNS", 3);
    ASSERT_GT(megabytes, 0);
    ASSERT_GT(runs, 0);
    const std::string bytes = image(static_cast<size_t>(megabytes) * 1000000);
    LoopbackFileServer server(bytes);
    harness::CentralSystem::Options options;
    options.heartbeatInterval = heartbeatInterval;
    startOnline({}, options);
    const pid_t pid = station.program.pid();
    const std::string url = server.url("/image");

    std::vector<double> ocppRates, curlRates, ocppCpu;
    size_t heartbeats = 0;
    double downloading = 0;
    for (int run = 1; run <= runs; run++) {
        double cpuBefore = processCpuMilliseconds(pid);
        size_t from = updateFirmware(json(url).dump());
        std::vector<std::string> statuses = statusesUntilOutcome(from, 1, 600s);
        auto downloaded = firmwareStatusRecord(from, "Downloaded");
        ASSERT_TRUE(downloaded) << "run " << run << ": " << ::testing::PrintToString(statuses);
        ocppCpu.push_back(processCpuMilliseconds(pid) - cpuBefore);
        double started = server.lastRequestTime(), ended = (*downloaded)["time"].get<double>();
        for (const json &beat : calls("Heartbeat", from))
            heartbeats += beat["time"].get<double>() > started && beat["time"].get<double>() < ended ? 1 : 0;
        downloading += ended - started;
        ocppRates.push_back(megabytes / (ended - started));
        EXPECT_EQ(imageOnStation().value_or("").size(), bytes.size());
        removeImage();

        harness::ChildProcess curl;
        curl.start({"curl", "--silent", "--show-error", "--output", curlOutput, url});
        auto status = curl.waitForExit(600s);
        double curlEnded = now();
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << curl.output();
        struct stat written = {};
        EXPECT_EQ(stat(curlOutput, &written), 0);
        EXPECT_EQ(static_cast<size_t>(written.st_size), bytes.size());
        std::remove(curlOutput);
        curlRates.push_back(megabytes / (curlEnded - server.lastRequestTime()));
        std::printf("run %d: ocpp %.1f MB/s (%.2f s, CPU %.0f ms), curl %.1f MB/s\n", run, ocppRates.back(),
                    ended - started, ocppCpu.back(), curlRates.back());
    }
    std::printf("%d MB from the loopback server, %d runs, medians:\n", megabytes, runs);
    harness::printSummary("firmware download MB/s", median(ocppRates), median(curlRates));
    std::printf("ocpp CPU time per download: %.0f ms\n", median(ocppCpu));
    std::printf("heartbeats sent meanwhile: %zu over %.1f s of downloading (HeartbeatInterval %d s)\n", heartbeats,
                downloading, heartbeatInterval);
    expectNoValidationFailures();
}
