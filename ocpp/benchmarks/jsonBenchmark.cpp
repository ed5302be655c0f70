// Tokenizer and writer cost per frame, beside nlohmann::json parsing the same text.
#include "json/jsonTokenizer.h"
#include "json/jsonWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

struct SampledValue {
    const char *measurand;
    const char *phase;
    const char *value;
    const char *unit;
};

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

const char *const configurationKeys[] = {
    "AllowOfflineTxForUnknownId", "AuthorizationCacheEnabled", "AuthorizeRemoteTxRequests", "BlinkRepeat",
    "BootNotificationAfterConnectionLoss", "ChargeProfileMaxStackLevel", "ChargingScheduleAllowedChargingRateUnit",
    "ChargingScheduleMaxPeriods", "ClockAlignedDataInterval", "ConnectionTimeOut", "ConnectorPhaseRotation",
    "ConnectorPhaseRotationMaxLength", "ConnectorSwitch3to1PhaseSupported", "ContinueChargingAfterPowerLoss",
    "FreeModeActive", "FreeModeRFID", "GetConfigurationMaxKeys", "HeartbeatInterval", "LightIntensity",
    "LocalAuthListEnabled", "LocalAuthListMaxLength", "LocalAuthorizeOffline", "LocalPreAuthorize",
    "MaxChargingProfilesInstalled", "MaxEnergyOnInvalidId", "MeterValuesAlignedData", "MeterValuesAlignedDataMaxLength",
    "MeterValuesSampledData", "MeterValuesSampledDataMaxLength", "MeterValueSampleInterval", "MinimumStatusDuration",
    "NumberOfConnectors", "ReserveConnectorZeroSupported", "ResetRetries", "SendLocalListMaxLength",
    "SendTotalPowerValue", "StopTransactionOnEVSideDisconnect", "StopTransactionOnInvalidId", "StopTxnAlignedData",
    "StopTxnAlignedDataMaxLength", "StopTxnSampledData", "StopTxnSampledDataMaxLength", "SupportedFeatureProfiles",
    "SupportedFeatureProfilesMaxLength", "TransactionMessageAttempts", "TransactionMessageRetryInterval",
    "UnlockConnectorOnEVSideDisconnect", "WebSocketPingInterval", "ConnectionURL", "DisplayLanguage",
    "SupportedDisplayLanguages", "LockableCable", "UnbalancedLoadDetection", "DisplayBacklightLevel",
    "DisplayBacklightSunrise", "DisplayBacklightSunset", "LedDimmingLevel", "LedDimmingSunrise", "LedDimmingSunset",
    "AuthorizationKey",
};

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
    jwEndContainer();
    jwEndContainer();
    jwEndContainer();
    return jwClose();
}

int writeGetConfiguration(char *buffer, uint32_t capacity)
{
    jwBeginDocument(buffer, capacity, JW_OBJECT, 0);
    jwAddArray("configurationKey");
    for (const char *key : configurationKeys) {
        jwAddArrayObject();
        jwAddString("key", key);
        jwAddBool("readonly", 0);
        jwAddString("value", "Energy.Active.Import.Register,Voltage,Current.Import");
        jwEndContainer();
    }
    jwEndContainer();
    jwAddArray("unknownKey");
    jwEndContainer();
    return jwClose();
}

std::string frame(const char *prefix, int (*write)(char *, uint32_t))
{
    static char payload[16384];
    if (write(payload, sizeof payload) != 0)
        fprintf(stderr, "benchmark document did not fit\n");
    return std::string(prefix) + payload + "]";
}

const std::string meterValuesFrame = frame("[2,\"7f6e1c7a-52d3-4b44-9a32-0c1d2e3f4a5b\",\"MeterValues\",", writeMeterValues);
const std::string getConfigurationFrame = frame("[3,\"b3e1c7a2-52d3-4b44-9a32-0c1d2e3f4a5b\",", writeGetConfiguration);

void tokenize(benchmark::State &state, const std::string &text)
{
    JsonToken tokens[1024];
    for (auto _ : state) {
        JsonTokenizer tokenizer;
        jsonTokenizerInit(&tokenizer);
        int count = jsonTokenize(&tokenizer, text.c_str(), text.size(), tokens, 1024);
        benchmark::DoNotOptimize(count);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void parseWithNlohmann(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
}

void write(benchmark::State &state, int (*writeDocument)(char *, uint32_t))
{
    static char buffer[16384];
    for (auto _ : state) {
        int code = writeDocument(buffer, sizeof buffer);
        benchmark::DoNotOptimize(code);
    }
}

void BM_TokenizeMeterValues(benchmark::State &state) { tokenize(state, meterValuesFrame); }
void BM_NlohmannParseMeterValues(benchmark::State &state) { parseWithNlohmann(state, meterValuesFrame); }
void BM_TokenizeGetConfiguration(benchmark::State &state) { tokenize(state, getConfigurationFrame); }
void BM_NlohmannParseGetConfiguration(benchmark::State &state) { parseWithNlohmann(state, getConfigurationFrame); }
void BM_WriteMeterValues(benchmark::State &state) { write(state, writeMeterValues); }
void BM_WriteGetConfiguration(benchmark::State &state) { write(state, writeGetConfiguration); }

BENCHMARK(BM_TokenizeMeterValues);
BENCHMARK(BM_NlohmannParseMeterValues);
BENCHMARK(BM_TokenizeGetConfiguration);
BENCHMARK(BM_NlohmannParseGetConfiguration);
BENCHMARK(BM_WriteMeterValues);
BENCHMARK(BM_WriteGetConfiguration);

}  // namespace

BENCHMARK_MAIN();
