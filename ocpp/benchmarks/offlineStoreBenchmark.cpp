// Figures only: the offline store on a Cache table of 1,000 rows, storing one
// frame (with CacheSizeFile.json) and fetching and deleting one row (with its
// VACUUM), in µs per frame (the Time column).
#include "station/stationPaths.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

const int tableRows = 1000;

std::string frame(int number)
{
    return "[2,\"bench-" + std::to_string(number) +
           "\",\"MeterValues\",{\"connectorId\":1,\"transactionId\":7,\"meterValue\":[{\"timestamp\":"
           "\"2026-01-01T00:00:00Z\",\"sampledValue\":[{\"value\":\"12345\",\"measurand\":"
           "\"Energy.Active.Import.Register\",\"unit\":\"Wh\"}]}]}]";
}

// A fresh station tree whose cache.db holds tableRows frames.
void fillStore()
{
    static std::string root;
    if (root.empty()) {
        char pattern[] = "/tmp/ocpp-store-bench.XXXXXX";
        root = mkdtemp(pattern);
        stationPaths().holmakDir = root;
    }
    std::remove((root + "/cache.db").c_str());
    createOfflineMessageTable();
    for (int row = 1; row <= tableRows; row++)
        insertOfflineMessage(frame(row));
}

void storeOneFrame(benchmark::State &state)
{
    fillStore();
    int number = tableRows;
    for (auto _ : state)
        insertOfflineMessage(frame(++number));
}

void fetchAndDeleteOneRow(benchmark::State &state)
{
    fillStore();
    int row = 0;
    std::string text;
    for (auto _ : state) {
        if (++row > offlineQueueState.cache_last_row_id) {
            state.PauseTiming();
            fillStore();
            row = 1;
            state.ResumeTiming();
        }
        readOfflineMessage(row, text);
        deleteOfflineMessage(row);
    }
}

}  // namespace

BENCHMARK(storeOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(fetchAndDeleteOneRow)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK_MAIN();
