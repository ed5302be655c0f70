// Figures, not a test: a charging transaction against the local central
// system with MeterValueSampleInterval 1 and all eight measurands on three
// phases, the power board reporting its readings every second. Prints ocpp's
// CPU time, its resident memory and the MeterValues frames per second that
// arrived. BENCH_SECONDS sets the duration (600 when unset); run it with
// bench-transactions.
#include "transactionStation.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
class TransactionBench : public TransactionStation {};
}  // namespace

TEST_F(TransactionBench, ChargingWithEveryMeasurand)
{
    const char *setting = std::getenv("BENCH_SECONDS");
    int seconds = setting ? std::atoi(setting) : 600;
    ASSERT_GT(seconds, 0);
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "1"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "MeterValuesSampledData",
                  "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import,Current.Offered,"
                  "Power.Offered"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "StopTxnSampledData",
                  "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import,Current.Offered,"
                  "Power.Offered"}});
    station.agent.setNumberOfPhases(1);  // the board's 1: three phases
    smart.sendCurrentLimit(32);
    ASSERT_FALSE(chargeWith("BENCH1").empty());
    pid_t pid = station.program.pid();
    size_t from = mark();
    double cpuBefore = processCpuMilliseconds(pid);
    auto start = std::chrono::steady_clock::now();
    for (int second = 0; second < seconds; second++) {
        station.agent.sendMeterValues();
        std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = processCpuMilliseconds(pid) - cpuBefore;
    long resident = processResidentKilobytes(pid);
    size_t frames = calls("MeterValues", from).size();
    station.agent.pullCable();
    json stop = nextCall("StopTransaction", mark());
    std::printf("charging for %.0f s, all eight measurands on three phases, MeterValueSampleInterval 1\n", elapsed);
    std::printf("ocpp CPU time: %.0f ms (%.2f %% of one core)\n", cpu, cpu / (elapsed * 10));
    std::printf("ocpp resident memory at the end: %ld kB\n", resident);
    std::printf("MeterValues frames arrived: %zu, %.2f per second\n", frames, frames / elapsed);
    std::printf("StopTransaction transactionData entries: %zu\n",
                stop["params"]["transactionData"][0]["sampledValue"].size());
    expectNoValidationFailures();
}
