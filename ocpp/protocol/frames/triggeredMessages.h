// What TriggerMessage and ExtendedTriggerMessage answer and what follows the
// answer: one table for both requests, each with its own column.
#pragma once

#include <string>

#include "frames/memberReader.h"

enum class TriggeredMessage {
    None,
    BootNotification,
    DiagnosticsStatusNotification,
    FirmwareStatusNotification,
    Heartbeat,
    MeterValues,
    SigningRequest,
    ConnectorStatus,
    StationStatus,
    LogStatusNote,
    FirmwareStatusNote,
};

struct TriggerAnswer {
    const char *status;
    TriggeredMessage message;
};

TriggerAnswer answerTrigger(const std::string &requestedMessage, int connectorId);
TriggerAnswer answerExtendedTrigger(const std::string &requestedMessage, int connectorId);

// Sends or marks what the answer promised; called once the answer is queued.
void sendTriggeredMessage(TriggeredMessage message);

using TriggerDecision = TriggerAnswer (*)(const std::string &requestedMessage, int connectorId);
using TriggerResponse = void (*)(const char *uniqueId, const char *status);
// Both requests: requestedMessage (needed) and connectorId (the own connector
// when absent) read, decided, answered, then what was promised follows.
// CALL_MALFORMED, logged under action, for a request it cannot read.
int answerTriggerRequest(const RequestObject &request, const char *uniqueId, const char *action,
                         TriggerDecision decide, TriggerResponse respond);

// Registered at start-up: the diagnostics upload status the service last reported.
using DiagnosticsStatusReader = std::string (*)();
void setDiagnosticsStatusReader(DiagnosticsStatusReader reader);
