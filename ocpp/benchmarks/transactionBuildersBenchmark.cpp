// The product's MeterValues and StopTransaction builders with every measurand
// on three phases and full transactionData: ns per frame, the frame taken off
// the outgoing queue again each time.
#include "config/configStore.h"
#include "link/senderRingBuffer.h"
#include "meterValues.h"
#include "records/records.h"
#include "stopTransaction.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

MeterSample fullSample()
{
    MeterSample sample;
    sample.energy = 152034;
    sample.totalPower = 11040;
    sample.threePhase = true;
    const char *voltages[] = {"230", "229", "231"}, *currents[] = {"16.4", "16.1", "15.9"},
               *powers[] = {"3772", "3686", "3673"};
    for (int phase = 0; phase < PHASE_COUNT; phase++) {
        copyText(sample.voltage[phase], voltages[phase]);
        copyText(sample.current[phase], currents[phase]);
        copyText(sample.power[phase], powers[phase]);
    }
    copyText(sample.currentOffered, "16");
    copyText(sample.powerOffered, "11040");
    return sample;
}

SampledMeasurands everyMeasurand()
{
    SampledMeasurands all;
    for (unsigned char &flag : all.flags)
        flag = 1;
    return all;
}

size_t takeFrame()
{
    static char text[OUTGOING_FRAME_MAX + 1];
    uint8_t connector;
    return takeSenderRecord(text, sizeof text, &connector) ? strlen(text) : 0;
}

// Builds one frame per iteration with the builder given and takes it off the queue.
template <typename Build>
void buildFrames(benchmark::State &state, Build build)
{
    initializeSenderRingBuffer();
    MeterSample sample = fullSample();
    SampledMeasurands measurands = everyMeasurand();
    size_t bytes = 0;
    for (auto _ : state) {
        build(sample, measurands);
        bytes = takeFrame();
    }
    state.counters["frame_bytes"] = static_cast<double>(bytes);
}

void meterValuesBuilder(benchmark::State &state)
{
    buildFrames(state, [](const MeterSample &sample, const SampledMeasurands &measurands) {
        meterValuesRequest(1, 4711, "2026-12-27T10:00:00Z", sample, measurands);
    });
}
BENCHMARK(meterValuesBuilder);

void stopTransactionBuilder(benchmark::State &state)
{
    buildFrames(state, [](const MeterSample &sample, const SampledMeasurands &measurands) {
        stopTransactionRequest(4711, 152034, "2026-12-27T11:00:00Z", "EVDisconnected", "CARD0123456789", false,
                               sample, measurands);
    });
}
BENCHMARK(stopTransactionBuilder);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // The builders print their console lines; the figures go to stderr.
    std::freopen("/dev/null", "w", stdout);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
