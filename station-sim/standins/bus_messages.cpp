/*
 * Turns the agent's state and a few arguments into JSON text, one function for each kind of frame.
 * The functions only read the state, so callers must update it before asking for a frame. Most
 * frames carry their name in a "type" member, while the two load manager frames use the name as
 * their single key. The JSON library sorts object keys, so the order in the text differs from the
 * order written here. Its dump() throws on strings that are not valid UTF-8.
 */
#include "bus_messages.h"

#include <ctime>

using nlohmann::json;

namespace standins::bus {

namespace {

std::string ocppTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A time with a four-digit year takes 20 characters and a terminator, so it fits.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &local);
    return text;
}

// A null phase leaves the key out entirely, as for the total energy reading. The value is passed
// as text, so numbers appear in quotes in the frame.
json sample(const char *measurand, const char *phase, const std::string &value)
{
    json entry = {{"measurand", measurand}, {"value", value}};
    if (phase)
        entry["phase"] = phase;
    return entry;
}

}  // namespace

std::string chargeStationStatusNotification(const AgentState &state)
{
    return json{{"type", "ChargeStationStatusNotification"}, {"status", state.stationStatus}}.dump();
}

std::string statusNotification(const AgentState &state)
{
    return json{{"type", "StatusNotification"},
                {"connectorId", state.connectorId},
                {"status", state.connectorStatus},
                {"errorCode", state.errorCode},
                {"vendorErrorCode", state.vendorErrorCode}}
        .dump();
}

std::string acpwVersionResponse(const AgentState &state)
{
    // The double braces make data an object with one member. With single braces the library would
    // build the array ["value", ...] instead.
    return json{{"type", "acpwVersionResponse"}, {"data", {{"value", state.acpwVersion}}}}.dump();
}

std::string serialResponse(const AgentState &state)
{
    return json{{"type", "serialResponse"}, {"data", {{"value", state.serialNumber}}}}.dump();
}

std::string cellularResponse(const AgentState &state)
{
    return json{{"type", "cellularResponse"},
                {"data", {{"IMEI", state.imei}, {"IMSI", state.imsi}, {"ICCID", state.iccid}}}}
        .dump();
}

std::string dlmSettingsResponse(const AgentState &state)
{
    // The name must stay the only top-level key: messageType() in frame.cpp recognises a frame
    // without "type" only when it has exactly one member.
    return json{{"dlmSettingsResponse", state.dlmSettings}}.dump();
}

std::string dlmSlaveConfigParametersResponse(const AgentState &state)
{
    return json{{"dlmSlaveConfigParametersResponse", state.dlmSlaveParameters}}.dump();
}

// The tag can come straight from a typed card command. The library escapes quotes and backslashes
// in it, so they cannot break the frame.
std::string authorize(const std::string &idTag)
{
    return json{{"type", "Authorize"}, {"idTag", idTag}}.dump();
}

// The value is written as a JSON number, unlike the quoted text in the version and serial answers.
// For example, pilotState with 2 gives {"data":{"value":2},"type":"pilotState"}.
std::string dataValue(const std::string &type, int value)
{
    return json{{"type", type}, {"data", {{"value", value}}}}.dump();
}

std::string authorizationStatus(const std::string &status)
{
    return json{{"type", "AuthorizationStatus"}, {"status", status}}.dump();
}

// lastEnergy is the current meter total whatever the status, so the session's consumption is its
// difference from initialEnergy: 152154 - 152034 = 120 Wh.
std::string chargeSessionStatus(const std::string &status, const AgentState &state)
{
    return json{{"type", "ChargeSessionStatus"},
                {"status", status},
                {"startTime", state.sessionStart},
                {"finishTime", state.sessionFinish},
                {"initialEnergy", state.sessionInitialEnergy},
                {"lastEnergy", state.energyWh}}
        .dump();
}

// All three phases receive the same number, so a reader that adds them gets three times perPhase.
// The caller chooses the unit.
std::string phaseEvent(const std::string &type, long perPhase)
{
    return json{{"type", type}, {"data", {{"P1", perPhase}, {"P2", perPhase}, {"P3", perPhase}}}}.dump();
}

// Produces ten samples: one total without a phase, then power, voltage and current for each of
// three phases. It reports energyWh without advancing it.
std::string meterValues(const AgentState &state)
{
    json samples = json::array();
    samples.push_back(sample("Energy.Active.Import.Register", nullptr, std::to_string(state.energyWh)));
    for (const char *phase : {"L1", "L2", "L3"}) {
        // Only power depends on charging. Voltage and current are reported from the state even
        // when no charging takes place.
        samples.push_back(sample("Power.Active.Import", phase, std::to_string(state.charging ? state.powerWatt : 0)));
        // Whole numbers: the gateway reads these with strtol (voltage in mV, current in A).
        samples.push_back(sample("Voltage", phase, std::to_string(state.voltageMilliVolt)));
        // Integer division drops the fraction: 16000 mA gives 16 and 16900 mA also gives 16.
        samples.push_back(sample("Current.Import", phase, std::to_string(state.currentMilliAmp / 1000)));
    }
    // The outer list wraps a single object, so the result is an array with one timestamped entry
    // that holds all the samples.
    json meterValue = json::array({{{"timestamp", ocppTime()}, {"sampledValue", samples}}});
    return json{{"type", "MeterValues"}, {"connectorId", state.connectorId}, {"meterValue", meterValue}}.dump();
}

}  // namespace standins::bus
