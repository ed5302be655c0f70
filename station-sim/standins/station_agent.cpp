/*
 * Answers bus requests from a simulated station state and plays out charging sessions by changing
 * that state and broadcasting the result. Incoming frames reach handle() on the router's thread,
 * while the session methods may run on a caller's thread, so state, answer policies and the
 * auto-session flag share one mutex. Session methods change the state first, then build messages
 * from a copy of it, and send with the mutex released. Charging can start by itself from either
 * side: an accepted card with a vehicle plugged, or a vehicle plugged after an accepted card.
 */
#include "station_agent.h"
#include "bus_messages.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

namespace standins {

namespace {
const char *const kForwardedToDisplay[] = {"AuthorizationResponse", "ReserveNow"};
// Ties a message type to the AgentState member it sets, so a further integer setting needs only a
// row in the table below.
struct EchoedSetting {
    const char *type;
    int AgentState::*field;
};
const EchoedSetting kEchoedSettings[] = {
    {"failsafeCurrent", &AgentState::failsafeCurrent},
    {"failsafeTimeout", &AgentState::failsafeTimeout},
    {"regbridgeCurrent", &AgentState::regbridgeCurrent},
};
}  // namespace

StationAgent::StationAgent(std::string address) : router_("agent", std::move(address)) {}

// The handler uses mutex_, state_ and answers_, which are declared after router_ and so destroyed
// before it. The thread must therefore end here, not in the router's own destructor.
StationAgent::~StationAgent() { stop(); }

void StationAgent::start()
{
    router_.start([this](const Frame &frame) { handle(frame); });
}

void StationAgent::stop() { router_.stop(); }

void StationAgent::sendTo(const std::string &identity, const std::string &body) { router_.sendTo(identity, body); }

void StationAgent::broadcast(const std::string &body)
{
    // A copy of the identities that have sent a frame. A program that has connected but sent
    // nothing is not among them and misses the broadcast.
    std::set<std::string> peers = router_.peers();
    peers.erase("DLM");
    if (peers.empty() && router_.verbose()) {
        std::printf("agent: no program connected yet, not sent: %s\n", body.c_str());
        std::fflush(stdout);
    }
    for (const std::string &peer : peers)
        router_.sendTo(peer, body);
}

std::optional<Frame> StationAgent::waitFor(const FramePredicate &match, std::chrono::milliseconds timeout,
                                           size_t from) const
{
    return router_.log().waitFor(match, timeout, from);
}

std::vector<Frame> StationAgent::frames() const { return router_.log().frames(); }

size_t StationAgent::frameCount() const { return router_.log().size(); }

void StationAgent::setAnswer(const std::string &request, AnswerPolicy policy)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[request] = policy;
}

AgentState StationAgent::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// The callback runs with mutex_ held, so it must not call state() or another method that locks it.
void StationAgent::updateState(const std::function<void(AgentState &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(state_);
}

void StationAgent::setAutoSession(bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    autoSession_ = enabled;
}

void StationAgent::reply(const std::string &request, const std::string &identity, const std::string &body)
{
    // A request without an entry in answers_ keeps the defaults: answered, with no delay.
    AnswerPolicy policy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = answers_.find(request);
        if (found != answers_.end())
            policy = found->second;
    }
    if (policy.answer)
        router_.sendTo(identity, body, policy.delay);
}

void StationAgent::handle(const Frame &frame)
{
    std::string type = messageType(frame.body);
    // Requests and settings are handled whichever peer sends them. What remains matters only when
    // it comes from "OCPP1.6".
    if (answer(frame, type) || echoSetting(frame, type))
        return;
    if (frame.peer != "OCPP1.6")
        return;
    for (const char *forwarded : kForwardedToDisplay) {
        if (type == forwarded)
            router_.sendTo("UI", frame.body);
    }
    if (type == "AuthorizationResponse")
        onAuthorizationResponse(frame.body);
}

bool StationAgent::answer(const Frame &frame, const std::string &type)
{
    // One copy serves the whole request, so both GeneralStatus replies describe the same moment.
    // They also share one policy, which mutes or delays them together.
    AgentState now = state();
    if (type == "GeneralStatus") {
        reply(type, frame.peer, bus::chargeStationStatusNotification(now));
        reply(type, frame.peer, bus::statusNotification(now));
    } else if (type == "acpwVersionRequest") {
        reply(type, frame.peer, bus::acpwVersionResponse(now));
    } else if (type == "serialRequest") {
        reply(type, frame.peer, bus::serialResponse(now));
    } else if (type == "cellularRequest") {
        reply(type, frame.peer, bus::cellularResponse(now));
    } else if (type == "dlmSettingsRequest") {
        reply(type, frame.peer, bus::dlmSettingsResponse(now));
    } else if (type == "dlmSlaveParametersRequest") {
        reply(type, frame.peer, bus::dlmSlaveConfigParametersResponse(now));
    } else {
        return false;
    }
    // True means the type was recognised, even if its policy kept the reply back.
    return true;
}

// The gateway learns its settings only from this echo, so apply and send back.
bool StationAgent::echoSetting(const Frame &frame, const std::string &type)
{
    int AgentState::*field = nullptr;
    for (const EchoedSetting &setting : kEchoedSettings) {
        if (type == setting.type)
            field = setting.field;
    }
    if (!field)
        return false;
    // With exceptions off, malformed text gives a discarded value that is not an object, so it
    // ends in the error branch below.
    nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
    const nlohmann::json *value = nullptr;
    if (message.is_object() && message.contains("data") && message["data"].is_object() &&
        message["data"].contains("value"))
        value = &message["data"]["value"];
    // Only a JSON integer passes: 16 is applied, 16.0 and "16" are not. A rejected setting still
    // counts as handled and gets no echo.
    if (!value || !value->is_number_integer()) {
        std::fprintf(stderr, "agent: %s without an integer data.value, not applied: %s\n", type.c_str(),
                     frame.body.c_str());
        return true;
    }
    int setting = value->get<int>();
    updateState([&](AgentState &state) { state.*field = setting; });
    // The echo goes to "REGBRIDGE" whoever sent the setting. A policy that mutes it does not undo
    // the change just applied.
    reply(type, "REGBRIDGE", bus::dataValue(type, setting));
    return true;
}

void StationAgent::onAuthorizationResponse(const std::string &body)
{
    nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    bool accepted = message.is_object() && message.contains("idTagInfo") && message["idTagInfo"].is_object() &&
                    message["idTagInfo"].value("status", "") == "Accepted";
    bool plugged = false;
    {
        // Everything is decided under one lock, which is released before the broadcast because
        // startCharging() takes it again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!autoSession_ || !accepted)
            return;
        state_.authorized = true;
        // Any pilot state but 0 counts as plugged. A session already charging is not started a
        // second time.
        plugged = state_.pilotState != 0 && !state_.charging;
    }
    broadcast(bus::authorizationStatus("Start"));
    if (plugged)
        startCharging();
}

void StationAgent::sendStationStatus(const std::string &status)
{
    updateState([&](AgentState &state) { state.stationStatus = status; });
    broadcast(bus::chargeStationStatusNotification(state()));
}

void StationAgent::sendConnectorStatus(const std::string &status, const std::string &errorCode, int vendorErrorCode)
{
    updateState([&](AgentState &state) {
        state.connectorStatus = status;
        state.errorCode = errorCode;
        state.vendorErrorCode = vendorErrorCode;
    });
    broadcast(bus::statusNotification(state()));
}

// Sent directly, since broadcast() leaves "DLM" out.
void StationAgent::sendDlmSettings() { router_.sendTo("DLM", bus::dlmSettingsResponse(state())); }

void StationAgent::presentCard(const std::string &idTag) { broadcast(bus::authorize(idTag)); }

void StationAgent::setPilotState(int value)
{
    updateState([&](AgentState &state) { state.pilotState = value; });
    broadcast(bus::dataValue("pilotState", value));
}

void StationAgent::setProximityState(int value)
{
    updateState([&](AgentState &state) { state.proximityState = value; });
    broadcast(bus::dataValue("proximityState", value));
}

void StationAgent::plugIn()
{
    AgentState now = state();
    setProximityState(now.proximityCableIn);
    setPilotState(now.pilotPlugged);
    sendConnectorStatus("Preparing");
    // Covers the card that was accepted before the cable went in; onAuthorizationResponse() covers
    // the opposite order. The flag is read under the lock and acted on after it, as
    // startCharging() locks too.
    bool autoStart = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        autoStart = autoSession_ && state_.authorized && !state_.charging;
    }
    if (autoStart)
        startCharging();
}

void StationAgent::startCharging()
{
    updateState([](AgentState &state) {
        state.authorized = true;
        state.charging = true;
        state.sessionStart = std::time(nullptr);
        state.sessionFinish = 0;
        // Taken before sendMeterValues() adds its first step. With 1000 Wh on the meter and a step
        // of 50, the session starts at 1000 and its first report already shows 1050.
        state.sessionInitialEnergy = state.energyWh;
    });
    broadcast(bus::authorizationStatus("Start"));
    broadcast(bus::chargeSessionStatus("Started", state()));
    setPilotState(state().pilotCharging);
    sendConnectorStatus("Charging");
    sendMeterValues();
}

void StationAgent::sendMeterValues()
{
    // Energy grows by one step per call, not with elapsed time, so the caller's rhythm sets the
    // apparent charging speed. Outside a session the total stands still.
    updateState([](AgentState &state) {
        if (state.charging)
            state.energyWh += state.energyStepWh;
    });
    AgentState now = state();
    broadcast(bus::phaseEvent("voltageEvent", now.voltageMilliVolt));
    broadcast(bus::phaseEvent("currentEvent", now.currentMilliAmp));
    // Power drops to 0 when not charging, while voltage and current are sent as the state holds
    // them.
    broadcast(bus::phaseEvent("activePowerEvent", now.charging ? now.powerWatt : 0));
    // The total is split evenly over three phases, so 3000 Wh is reported as 1000 each.
    broadcast(bus::phaseEvent("totalEnergyEvent", now.energyWh / 3));
    broadcast(bus::meterValues(now));
}

void StationAgent::endSession()
{
    // Clearing authorized along with charging means the next plugIn() does not start by itself
    // without a new authorisation.
    updateState([](AgentState &state) {
        state.charging = false;
        state.authorized = false;
        state.sessionFinish = std::time(nullptr);
    });
    broadcast(bus::chargeSessionStatus("Stopped", state()));
    broadcast(bus::authorizationStatus("Finish"));
}

void StationAgent::stopCharging()
{
    // The session ends before the pilot falls back to plugged; pullCable() sends these in the
    // opposite order.
    endSession();
    setPilotState(state().pilotPlugged);
    sendConnectorStatus("Finishing");
}

void StationAgent::unplug()
{
    if (state().charging)
        stopCharging();
    // stopCharging() has already cleared this for a running session. It is needed when a card was
    // accepted but charging never began, or the next vehicle would inherit the authorisation.
    updateState([](AgentState &state) { state.authorized = false; });
    AgentState now = state();
    setPilotState(0);
    setProximityState(now.proximityNoCable);
    sendConnectorStatus("Available");
}

void StationAgent::pullCable()
{
    AgentState now = state();
    // Pilot and proximity go out while the state still says charging, which is what sets this
    // apart from unplug(). The session end follows without a check, so "Stopped" is sent even if
    // no session was running.
    setPilotState(0);
    setProximityState(now.proximityNoCable);
    endSession();
    sendConnectorStatus("Available");
}

void StationAgent::setFaultState(uint32_t bits)
{
    // Only broadcast, not stored, so state() does not reflect it.
    broadcast(nlohmann::json{{"type", "faultState"}, {"data", {{"value", bits}}}}.dump());
}

void StationAgent::setNumberOfPhases(int value)
{
    broadcast(bus::dataValue("numberOfPhases", value));
}

}  // namespace standins
