// The frames the stand-in agent writes, in the shapes the programs read.
#pragma once

#include "agent_state.h"

#include <string>

namespace standins::bus {

std::string chargeStationStatusNotification(const AgentState &state);
std::string statusNotification(const AgentState &state);
std::string acpwVersionResponse(const AgentState &state);
std::string serialResponse(const AgentState &state);
std::string cellularResponse(const AgentState &state);
std::string dlmSettingsResponse(const AgentState &state);
std::string dlmSlaveConfigParametersResponse(const AgentState &state);

std::string authorize(const std::string &idTag);
// {"type":T,"data":{"value":V}} for pilotState, proximityState and the settings echo.
std::string dataValue(const std::string &type, int value);
std::string authorizationStatus(const std::string &status);  // Timeout, Start, Finish
std::string chargeSessionStatus(const std::string &status, const AgentState &state);
// {"type":T,"data":{"P1":v,"P2":v,"P3":v}}: voltageEvent, currentEvent, activePowerEvent, totalEnergyEvent
std::string phaseEvent(const std::string &type, long perPhase);
std::string meterValues(const AgentState &state);

}  // namespace standins::bus
