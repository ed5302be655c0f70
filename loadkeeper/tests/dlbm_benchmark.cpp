// One distribution run per mode over a full queue: 32 vehicles, single- and
// three-phase, two of them VIPs. The master runs this once a second. The
// queue log goes to a file on disk (/var/tmp, not a memory file system), so
// the wall time shows what the run waits for the file; the summary line sets
// the wall time beside the CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "critical_section.h"
#include "service_queue.h"
#include "temp_folder.h"

namespace {
struct FullQueue {
  explicit FullQueue(uint8_t mode) {
    init_critical_section_variables();
    file = std::make_unique<WorkingParameterFile>(folder.file("device_working_parameters.json"));
    config.setTotalCurrentLimitPerPhase(160);
    config.setLoadManagementMode(mode);
    config.setFifoPercentage(40);
    queue = std::make_unique<EvcsServiceQueueManager>(config);
    queue->setWorkingParameterFile(file.get());
    queue->setQueueLogPath(folder.file("EvcsServiceQueueManagerLog.txt"));
    for (int i = 0; i < 32; ++i) {
      owners.push_back(std::make_unique<EvcsSlaveNbrNode>());
      owners.back()->setMinimumCurrent(6);
      auto *ev = new EvcsEvNode();
      const bool three_phase = i % 3 == 0;
      ev->setEvId(5000 + i);
      ev->setPhaseType(three_phase ? 1 : 0);
      ev->setPhaseNo(three_phase ? 3 : i % 3);
      const uint16_t charge = static_cast<uint16_t>(4 + (i * 7) % 29);
      for (int p = 0; p < 3; ++p) {
        ev->setInstantChargeCurrent(p, ev->usesPhase(p) ? charge : 0);
        ev->setInstantMinCurrent(p, 6);
        ev->setInstantMaxCurrent(p, 32);
      }
      ev->setOwner(owners.back().get());
      const uint8_t vip = (i == 5 || i == 17) ? 1 : 0;
      queue->AddToEnd(ev, vip, 1);
      queue->UpdateNumOfEvPerPhase(ev->getPhaseNo(), 0);
    }
  }
  ~FullQueue() { queue.reset(); }

  TempFolder folder{"/var/tmp"};
  MasterConfigFile config;
  std::unique_ptr<WorkingParameterFile> file;
  std::vector<std::unique_ptr<EvcsSlaveNbrNode>> owners;
  std::unique_ptr<EvcsServiceQueueManager> queue;
};

void BM_RunDLBM(benchmark::State &state) {
  const uint8_t mode = static_cast<uint8_t>(state.range(0));
  FullQueue full(mode);
  for (auto _ : state)
    full.queue->RunDLBM(mode, full.queue->getHead());
  state.SetLabel(mode == 0 ? "FIFO run" : mode == 1 ? "equal run" : "combined run");
}

// The 32 vehicles joining the queue, each writing its row to the working-parameter file.
void BM_FillQueue(benchmark::State &state) {
  for (auto _ : state)
    FullQueue full(0);
  state.SetLabel("queue of 32 filled");
}

// Prints the table as usual, then one summary line per mode.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred)
        continue;
      summaries.push_back({run.report_label, run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    char line[160];
    for (const Summary &summary : summaries) {
      std::snprintf(line, sizeof line, "loadkeeper %s: project %.1f us wall, peer %.1f us CPU, ratio %.2f\n",
                    summary.label.c_str(), summary.wall, summary.cpu, summary.cpu > 0 ? summary.wall / summary.cpu : 0.0);
      GetOutputStream() << line;
    }
  }

private:
  struct Summary {
    std::string label;
    double wall, cpu;
  };
  std::vector<Summary> summaries;
};
} // namespace

BENCHMARK(BM_RunDLBM)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillQueue)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
  // The summary goes with the table; another format is left as the library writes it.
  bool table = true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
      table = false;
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(table ? &reporter : nullptr);
  benchmark::Shutdown();
  return 0;
}
