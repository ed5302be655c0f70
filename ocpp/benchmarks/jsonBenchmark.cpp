// Tokenizer and writer cost per frame, beside nlohmann::json parsing the same text.
#include "json/jsonTokenizer.h"
#include "json/jsonWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#ifdef HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Three peers take the same bytes: nlohmann::json::parse (builds a tree),
// nlohmann::json::accept (validation only) and simdjson's DOM parser. Repeated,
// interleaved runs; the summary gives medians and the ratio of each peer's time
// to the tokenizer's. Figures only.

namespace {

struct SampledValue {
    const char *measurand;
    const char *phase;
    const char *value;
    const char *unit;
};

// An empty phase marks a value that belongs to no single phase; writeMeterValues then leaves the
// member out.
const SampledValue sampledValues[] = {
    {"Energy.Active.Import.Register", "", "12345", "Wh"},
    {"Voltage", "L1", "230", "V"},
    {"Voltage", "L2", "229", "V"},
    {"Voltage", "L3", "231", "V"},
    {"Current.Import", "L1", "16.4", "A"},
    {"Current.Import", "L2", "16.1", "A"},
    {"Current.Import", "L3", "15.9", "A"},
    {"Power.Active.Import", "", "11040", "W"},
    {"Current.Offered", "", "16", "A"},
    {"Power.Offered", "", "11040", "W"},
};

struct ConfigurationValue {
    const char *key;
    // An int because it goes straight to jwAddBool: 0 is written as false, 1 as true.
    int readonly;
    const char *value;
};

// Every key of the all-keys answer, with values as a station reports them.
const ConfigurationValue configurationValues[] = {
    {"AllowOfflineTxForUnknownId", 0, "false"}, {"AuthorizationCacheEnabled", 0, "true"},
    {"AuthorizeRemoteTxRequests", 0, "true"}, {"BlinkRepeat", 0, "0"},
    {"BootNotificationAfterConnectionLoss", 0, "true"}, {"ChargeProfileMaxStackLevel", 1, "10"},
    {"ChargingScheduleAllowedChargingRateUnit", 1, "Current"}, {"ChargingScheduleMaxPeriods", 1, "24"},
    {"ClockAlignedDataInterval", 0, "900"}, {"ConnectionTimeOut", 0, "60"},
    {"ConnectorPhaseRotation", 0, "0.RST,1.RST"}, {"ConnectorPhaseRotationMaxLength", 1, "2"},
    {"ConnectorSwitch3to1PhaseSupported", 1, "false"}, {"ContinueChargingAfterPowerLoss", 0, "true"},
    {"FreeModeActive", 0, "false"}, {"FreeModeRFID", 0, ""}, {"GetConfigurationMaxKeys", 1, "60"},
    {"HeartbeatInterval", 0, "60"}, {"LightIntensity", 0, "100"}, {"LocalAuthListEnabled", 0, "true"},
    {"LocalAuthListMaxLength", 1, "10000"}, {"LocalAuthorizeOffline", 0, "true"}, {"LocalPreAuthorize", 0, "false"},
    {"MaxChargingProfilesInstalled", 1, "10"}, {"MaxEnergyOnInvalidId", 0, "0"},
    {"MeterValuesAlignedData", 0, "Energy.Active.Import.Register"}, {"MeterValuesAlignedDataMaxLength", 1, "8"},
    {"MeterValuesSampledData", 0, "Energy.Active.Import.Register,Voltage,Current.Import,Power.Active.Import"},
    {"MeterValuesSampledDataMaxLength", 1, "8"}, {"MeterValueSampleInterval", 0, "60"},
    {"MinimumStatusDuration", 0, "0"}, {"NumberOfConnectors", 1, "1"}, {"ReserveConnectorZeroSupported", 1, "false"},
    {"ResetRetries", 0, "3"}, {"SendLocalListMaxLength", 1, "1000"}, {"SendTotalPowerValue", 0, "true"},
    {"StopTransactionOnEVSideDisconnect", 0, "true"}, {"StopTransactionOnInvalidId", 0, "true"},
    {"StopTxnAlignedData", 0, "Energy.Active.Import.Register"}, {"StopTxnAlignedDataMaxLength", 1, "8"},
    {"StopTxnSampledData", 0, "Energy.Active.Import.Register"}, {"StopTxnSampledDataMaxLength", 1, "8"},
    {"SupportedFeatureProfiles", 1,
     "Core,FirmwareManagement,LocalAuthListManagement,Reservation,SmartCharging,RemoteTrigger"},
    {"SupportedFeatureProfilesMaxLength", 1, "6"}, {"TransactionMessageAttempts", 0, "3"},
    {"TransactionMessageRetryInterval", 0, "60"}, {"UnlockConnectorOnEVSideDisconnect", 0, "true"},
    {"WebSocketPingInterval", 0, "240"}, {"ConnectionURL", 0, "wss://central.example.com:443/ocpp/NQX36-3621000123"},
    {"DisplayLanguage", 0, "en"}, {"SupportedDisplayLanguages", 1, "en/tr/de/fr/it/es/nl/pl/pt/sv/da/fi/no/cs/hu/ro/sk"},
    {"LockableCable", 0, "true"}, {"UnbalancedLoadDetection", 0, "false"}, {"DisplayBacklightLevel", 0, "high"},
    {"DisplayBacklightSunrise", 0, "07:00"}, {"DisplayBacklightSunset", 0, "19:00"}, {"LedDimmingLevel", 0, "medium"},
    {"LedDimmingSunrise", 0, "07:00"}, {"LedDimmingSunset", 0, "19:00"}, {"AuthorizationKey", 0, "****"},
};

// Writes the payload only; makeFrame puts the message array around it. The jwAdd calls name no
// document, so they act on the one jwBeginDocument opened, and a second document must not be
// started before jwClose. The result is jwClose's code, which makeFrame takes as success when it
// is 0.
int writeMeterValues(char *buffer, uint32_t capacity)
{
    jwBeginDocument(buffer, capacity, JW_OBJECT, 0);
    jwAddInt("connectorId", 1);
    jwAddInt("transactionId", 4711);
    jwAddArray("meterValue");
    jwAddArrayObject();
    jwAddString("timestamp", "2026-12-26T10:15:00.000Z");
    jwAddArray("sampledValue");
    for (const SampledValue &v : sampledValues) {
        jwAddArrayObject();
        jwAddString("value", v.value);
        jwAddString("context", "Sample.Periodic");
        jwAddString("measurand", v.measurand);
        if (v.phase[0])
            jwAddString("phase", v.phase);
        jwAddString("unit", v.unit);
        jwEndContainer();
    }
    // Closes, from the inside out, the sampledValue array, the meter value object and the
    // meterValue array; the outermost object is left to jwClose.
    jwEndContainer();
    jwEndContainer();
    jwEndContainer();
    return jwClose();
}

// The pretty flag goes to jwBeginDocument alone, so both layouts carry the same members in the
// same order and differ only in how they are laid out.
int writeGetConfiguration(char *buffer, uint32_t capacity, int pretty)
{
    jwBeginDocument(buffer, capacity, JW_OBJECT, pretty);
    jwAddArray("configurationKey");
    for (const ConfigurationValue &c : configurationValues) {
        jwAddArrayObject();
        jwAddString("key", c.key);
        jwAddBool("readonly", c.readonly);
        jwAddString("value", c.value);
        jwEndContainer();
    }
    jwEndContainer();
    return jwClose();
}

// These two wrappers fix the layout so that the function fits DocumentWriter, which has no
// argument for it.
int writeCompactGetConfiguration(char *buffer, uint32_t capacity) { return writeGetConfiguration(buffer, capacity, 0); }
int writePrettyGetConfiguration(char *buffer, uint32_t capacity) { return writeGetConfiguration(buffer, capacity, 1); }

using DocumentWriter = int (*)(char *, uint32_t);

// One benchmark document. The prefix opens the message array and ends with the comma before the
// payload, write produces the payload, and text stays empty until registerBenchmarks stores the
// finished frame in it.
struct Frame {
    const char *name;
    const char *prefix;
    DocumentWriter write;
    std::string text;
};

// The frames the tokenizer's speed target is set on come first.
const size_t targetFrames = 2;
// Not const, because text is filled in later. The registered benchmarks keep pointers to these
// text members, so the array must stay in place and the texts unchanged until the run is over.
Frame frames[] = {
    {"MeterValues", "[2,\"7f6e1c7a-52d3-4b44-9a32-0c1d2e3f4a5b\",\"MeterValues\",", writeMeterValues, {}},
    {"GetConfigurationPretty", "[3,\"b3e1c7a2-52d3-4b44-9a32-0c1d2e3f4a5b\",", writePrettyGetConfiguration, {}},
    {"GetConfigurationCompact", "[3,\"b3e1c7a2-52d3-4b44-9a32-0c1d2e3f4a5b\",", writeCompactGetConfiguration, {}},
};

// Used both to register the benchmark and to look up its median, so the two cannot drift apart.
const char tokenizerName[] = "tokenize";
// simdjson is left out where its development package cannot be installed
// (the board build: it cannot stand beside the native one).
const char *const peerNames[] = {"nlohmann::json::parse", "nlohmann::json::accept",
#ifdef HAVE_SIMDJSON
                                 "simdjson"
#endif
};

// Times a fresh tokenizer for each pass, its initialisation included. The token array is static
// and reused, so no allocation for it enters the figure.
void tokenize(benchmark::State &state, const std::string *text)
{
    static JsonToken tokens[1024];
    for (auto _ : state) {
        JsonTokenizer tokenizer;
        jsonTokenizerInit(&tokenizer);
        int count = jsonTokenize(&tokenizer, text->c_str(), text->size(), tokens, 1024);
        benchmark::DoNotOptimize(count);
        // Makes the compiler treat the tokens as read by someone; keeping count alone would not
        // stop it from dropping the writes to the array.
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(text->size());
}

// The document lives inside the loop, so each pass pays for building the tree and for freeing it
// again.
void parseWithNlohmann(benchmark::State &state, const std::string *text)
{
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(*text);
        benchmark::DoNotOptimize(document);
    }
}

// accept reports bad text through its result and builds no document, which makes this the peer
// without the cost of a tree.
void acceptWithNlohmann(benchmark::State &state, const std::string *text)
{
    for (auto _ : state) {
        bool valid = nlohmann::json::accept(*text);
        benchmark::DoNotOptimize(valid);
    }
}

#ifdef HAVE_SIMDJSON
// One parser and one padded copy, reused as simdjson is meant to be used.
void parseWithSimdjson(benchmark::State &state, const std::string *text)
{
    simdjson::dom::parser parser;
    // simdjson may read past the end of its input and needs padding there. The copy is made before
    // the loop and so is not timed.
    simdjson::padded_string padded(*text);
    for (auto _ : state) {
        simdjson::dom::element document;
        simdjson::error_code error = parser.parse(padded).get(document);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(document);
        benchmark::ClobberMemory();
    }
}

bool simdjsonParses(const std::string &text)
{
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    return parser.parse(simdjson::padded_string(text)).get(document) == simdjson::SUCCESS;
}
#else
// Without simdjson there is nothing to ask, and true leaves the verdict in checkFrame to the other
// two parsers.
bool simdjsonParses(const std::string &)
{
    return true;
}
#endif

// Times the payload writer alone: the prefix and the closing bracket that makeFrame adds are not
// part of this figure.
void write(benchmark::State &state, DocumentWriter writeDocument)
{
    static char buffer[16384];
    for (auto _ : state) {
        int code = writeDocument(buffer, sizeof buffer);
        benchmark::DoNotOptimize(code);
    }
}

// Joins prefix, payload and closing bracket, for example [3,"id", and {...} and ] into one
// complete array. The static buffer is overwritten by the next call, but the returned string has
// its own copy. A nonzero writer code is reported on stderr and does not end the program.
std::string makeFrame(const Frame &frame)
{
    static char payload[16384];
    if (frame.write(payload, sizeof payload) != 0)
        fprintf(stderr, "%s: benchmark document did not fit\n", frame.name);
    return std::string(frame.prefix) + payload + "]";
}

// A peer that refused a frame would be timed on an error path.
void checkFrame(const Frame &frame)
{
    // The same room as in tokenize, so a frame with too many tokens for the timed run is noticed
    // here first.
    static JsonToken tokens[1024];
    JsonTokenizer tokenizer;
    jsonTokenizerInit(&tokenizer);
    // A positive result is the number of tokens; zero or a negative error code counts as a
    // refusal.
    bool tokenized = jsonTokenize(&tokenizer, frame.text.c_str(), frame.text.size(), tokens, 1024) > 0;
    if (!tokenized || !nlohmann::json::accept(frame.text) || !simdjsonParses(frame.text))
        fprintf(stderr, "%s: a parser refused the frame, its figures mean nothing\n", frame.name);
    printf("%s: %zu bytes\n", frame.name, frame.text.size());
}

// Adds the extremes to the library's own mean, median and deviation. Each lambda gets one value
// per repetition, so with nine repetitions v holds nine times. The nanosecond unit also sets the
// unit of the medians that MedianReporter keeps.
void addSpread(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kNanosecond)
        ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}

// Builds the key that ties registration to lookup, such as "tokenize/MeterValues".
// MedianReporter::median finds a result only if both sides build the name here.
std::string benchmarkName(const char *what, const char *frame)
{
    return std::string(what) + "/" + frame;
}

void registerBenchmarks()
{
    // Must keep the order and the length of peerNames, since the loop below pairs the two by
    // index; a new peer goes into both at the same place.
    void (*const peers[])(benchmark::State &, const std::string *) = {parseWithNlohmann, acceptWithNlohmann,
#ifdef HAVE_SIMDJSON
                                                                      parseWithSimdjson
#endif
    };
    for (Frame &frame : frames) {
        // The text is built and checked before the benchmarks that point to it are registered, so
        // all parsers are timed on the same bytes.
        frame.text = makeFrame(frame);
        checkFrame(frame);
        addSpread(benchmark::RegisterBenchmark(benchmarkName(tokenizerName, frame.name).c_str(), tokenize, &frame.text));
        for (size_t i = 0; i < sizeof peers / sizeof peers[0]; i++)
            addSpread(benchmark::RegisterBenchmark(benchmarkName(peerNames[i], frame.name).c_str(), peers[i],
                                                   &frame.text));
        addSpread(benchmark::RegisterBenchmark(benchmarkName("write", frame.name).c_str(), write, frame.write));
    }
}

// The console table as usual, and the median CPU time of every benchmark kept
// for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // The library calls this as results come in. Only the median aggregate is kept, under the
    // registered name without the aggregate's suffix, so that benchmarkName can find it again. A
    // single repetition yields no aggregates, and then nothing is stored.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }

    // Gives 0 for a benchmark without a stored median, for example one left out by a filter on the
    // command line.
    double median(const char *what, const char *frame) const
    {
        auto found = medians.find(benchmarkName(what, frame));
        return found == medians.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> medians;
};

// Above 1 means the peer is slower: 3000 ns against 1000 ns gives 3.0. A missing tokenizer time
// gives 0 instead of a division by zero.
double ratio(double peer, double project)
{
    return project > 0 ? peer / project : 0;
}

// Prints a line for each frame and peer, then one for the target frame with the lowest ratio. With
// parse ratios of 5.0, 4.0 and 3.0 in table order, the second frame is named: the third has index
// 2, which is not below targetFrames.
void printRatios(const MedianReporter &reporter)
{
    printf("\nMedian CPU time per frame; ratio = peer time / tokenizer time.\n");
    double worst = 0;
    const Frame *worstFrame = nullptr;
    for (size_t f = 0; f < sizeof frames / sizeof frames[0]; f++) {
        const Frame &frame = frames[f];
        double project = reporter.median(tokenizerName, frame.name);
        for (const char *peer : peerNames) {
            double time = reporter.median(peer, frame.name);
            printf("json %s vs %s: project %.0f ns, peer %.0f ns, ratio %.1f\n", frame.name, peer, project, time,
                   ratio(time, project));
        }
        // The closing line compares with the first peer only, so the entry at index 0 of peerNames
        // decides what it measures against.
        double parseRatio = ratio(reporter.median(peerNames[0], frame.name), project);
        // The first target frame is taken whatever its ratio, so the initial 0 in worst is never
        // compared.
        if (f < targetFrames && (!worstFrame || parseRatio < worst)) {
            worst = parseRatio;
            worstFrame = &frame;
        }
    }
    if (worstFrame)
        printf("json tokenizer vs %s (slower target frame %s): project %.0f ns, peer %.0f ns, "
               "ratio %.1f\n",
               peerNames[0], worstFrame->name, reporter.median(tokenizerName, worstFrame->name),
               reporter.median(peerNames[0], worstFrame->name), worst);
}

}  // namespace

// Repeated, interleaved runs unless the command line says otherwise (later
// flags win).
int main(int argc, char **argv)
{
    // Writable arrays, because Initialize takes char pointers that are not const and a string
    // literal would not convert.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char minTime[] = "--benchmark_min_time=0.2";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    // The program name stays first, as Initialize expects. The defaults come before the caller's
    // arguments, so a --benchmark_repetitions=3 from the command line overrides the 9.
    std::vector<char *> args{argv[0], repetitions, minTime, interleaving, aggregatesOnly};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    // Removes the flags it knows and lowers count, so what the next check sees beyond the program
    // name is unrecognised.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
#ifdef HAVE_SIMDJSON
    printf("simdjson implementation: %s\n", simdjson::get_active_implementation()->name().c_str());
#endif
    registerBenchmarks();
    MedianReporter reporter;
    // Fills the reporter's medians, so registration has to come before it and printRatios after
    // it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
