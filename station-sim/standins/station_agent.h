// Stand-in station agent: the message router the four programs connect to.
// It answers the start-up requests at once (or as a test schedules), forwards
// the charge-point program's notices for the display, echoes the gateway's
// settings, plays the power board's side of a session and records every frame.
#pragma once

#include "agent_state.h"
#include "router_endpoint.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace standins {

inline constexpr const char *kRoutingEndpoint = "ipc:///var/lib/routing.ipc";

// How the agent answers one request type ("GeneralStatus", "acpwVersionRequest",
// "serialRequest", "cellularRequest", "dlmSettingsRequest",
// "dlmSlaveParametersRequest", "failsafeCurrent", "failsafeTimeout", "regbridgeCurrent").
struct AnswerPolicy {
    bool answer = true;
    std::chrono::milliseconds delay{0};
};

class StationAgent {
public:
    explicit StationAgent(std::string address = kRoutingEndpoint);
    ~StationAgent();

    void start();  // binds; throws zmq::error_t when the endpoint is taken
    void stop();

    // Frames
    void sendTo(const std::string &identity, const std::string &body);
    // To every identity seen so far except "DLM" (which reads only DlmMessages).
    void broadcast(const std::string &body);
    std::optional<Frame> waitFor(const FramePredicate &match, std::chrono::milliseconds timeout,
                                 size_t from = 0) const;
    std::vector<Frame> frames() const;
    size_t frameCount() const;  // pass as `from` to wait only for later frames
    RouterEndpoint &router() { return router_; }

    // Answers and state
    void setAnswer(const std::string &request, AnswerPolicy policy);
    AgentState state() const;
    void updateState(const std::function<void(AgentState &)> &change);
    // On an accepted AuthorizationResponse, report the session authorised and start
    // charging once a vehicle is plugged in (the run command uses this).
    void setAutoSession(bool enabled);

    // Station notices
    void sendStationStatus(const std::string &status);  // ChargeStationStatusNotification to all
    void sendConnectorStatus(const std::string &status, const std::string &errorCode = "NoError",
                             int vendorErrorCode = 0);
    void sendDlmSettings();  // dlmSettingsResponse to "DLM", as after a settings change

    // The power board's side of a session
    void presentCard(const std::string &idTag);  // "Authorize"
    void setPilotState(int value);
    void setProximityState(int value);
    void plugIn();  // cable in, vehicle plugged, Preparing
    void startCharging();  // AuthorizationStatus Start, session Started, pilot charging, Charging, meter values
    void sendMeterValues();  // MeterValues and the per-phase meter events
    void stopCharging();  // session Stopped, AuthorizationStatus Finish, pilot plugged, Finishing
    void unplug();  // stops a running session, vehicle and cable gone, Available
    void pullCable();  // the vehicle leaves while charging: pilot and cable gone at once, then the session ends
    void setFaultState(uint32_t bits);  // "faultState" as the power board reports it
    void setNumberOfPhases(int value);  // "numberOfPhases": the board's 1 means a three-phase supply

private:
    void handle(const Frame &frame);
    bool answer(const Frame &frame, const std::string &type);
    bool echoSetting(const Frame &frame, const std::string &type);
    void reply(const std::string &request, const std::string &identity, const std::string &body);
    void onAuthorizationResponse(const std::string &body);
    void endSession();  // session Stopped and AuthorizationStatus Finish

    RouterEndpoint router_;
    mutable std::mutex mutex_;  // guards state_, answers_, autoSession_
    AgentState state_;
    std::map<std::string, AnswerPolicy> answers_;
    bool autoSession_ = false;
};

}  // namespace standins
