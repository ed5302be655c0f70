/*
 * Decides the answer to both trigger requests and carries out what was promised.
 * answerTriggerRequest reads the request, lets the given decision function look up triggerRows,
 * sends the status through the given response function and passes the chosen message to
 * sendTriggeredMessage. Some messages are sent there directly, while others only set fields of the
 * shared state under stateLock, and two are merely logged.
 */
#include "frames/triggeredMessages.h"

#include <climits>
#include <cstdio>
#include <mutex>

#include "bootNotification.h"
#include "config/configStore.h"
#include "diagnosticsStatusNotification.h"
#include "firmwareStatusNotification.h"
#include "frames/framePrefix.h"
#include "frames/ocppTime.h"
#include "logging.h"
#include "meterSample.h"
#include "meterValues.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "certificates/signingRequest.h"

namespace {

// Which connectorId a row accepts: any value, the station's own connector, or 0.
enum class Connector { Any, Own, Zero };

// One row per message name and connector rule, with a separate answer for each request type.
// StatusNotification has two rows because the own connector and connector 0 lead to different
// messages. The statuses are string literals, so a TriggerAnswer can be copied and kept freely.
const struct TriggerRow {
    const char *requestedMessage;
    Connector connector;
    TriggerAnswer trigger;
    TriggerAnswer extended;
} triggerRows[] = {
    {"BootNotification", Connector::Any, {"Accepted", TriggeredMessage::BootNotification},
     {"Accepted", TriggeredMessage::BootNotification}},
    {"DiagnosticsStatusNotification", Connector::Any, {"Accepted", TriggeredMessage::DiagnosticsStatusNotification},
     {"Rejected", TriggeredMessage::None}},
    {"LogStatusNotification", Connector::Any, {"Rejected", TriggeredMessage::None},
     {"NotImplemented", TriggeredMessage::LogStatusNote}},
    {"FirmwareStatusNotification", Connector::Any, {"Accepted", TriggeredMessage::FirmwareStatusNotification},
     {"NotImplemented", TriggeredMessage::FirmwareStatusNote}},
    {"Heartbeat", Connector::Any, {"Accepted", TriggeredMessage::Heartbeat}, {"Accepted", TriggeredMessage::Heartbeat}},
    {"MeterValues", Connector::Own, {"Accepted", TriggeredMessage::MeterValues},
     {"Accepted", TriggeredMessage::MeterValues}},
    {"SignChargePointCertificate", Connector::Any, {"Rejected", TriggeredMessage::None},
     {"Accepted", TriggeredMessage::SigningRequest}},
    {"StatusNotification", Connector::Own, {"Accepted", TriggeredMessage::ConnectorStatus},
     {"Accepted", TriggeredMessage::ConnectorStatus}},
    {"StatusNotification", Connector::Zero, {"Accepted", TriggeredMessage::StationStatus},
     {"Accepted", TriggeredMessage::StationStatus}},
};

// Used when no row matches, either because the name is unknown or because the connector does not
// fit it.
const TriggerAnswer refused = {"Rejected", TriggeredMessage::None};

DiagnosticsStatusReader diagnosticsStatusReader = nullptr;

// The first row matching both name and connector wins. With own connector 1, StatusNotification
// for 1 finds the Own row and for 0 the Zero row, while for 2 it finds nothing. MeterValues for 0
// finds nothing either, and the caller then answers Rejected.
const TriggerRow *findRow(const std::string &requestedMessage, int connectorId)
{
    for (const TriggerRow &row : triggerRows) {
        bool connector = row.connector == Connector::Any || (row.connector == Connector::Zero && connectorId == 0) ||
                         (row.connector == Connector::Own && connectorId == ownConnectorId());
        if (requestedMessage == row.requestedMessage && connector)
            return &row;
    }
    return nullptr;
}

// A status the station has not set yet goes out as the idle one.
std::string statusOrIdle(std::string status)
{
    return status.empty() ? "Idle" : status;
}

void sendMeterValues()
{
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    int transactionId, connector, energy;
    {
        // The three values are copied under one lock so they belong together; the request is built
        // after the lock is released.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionId = transactionState.starttransaction_transactionId;
        connector = connectorState.ownConnectorId;
        energy = meterReadings.totalEnergy;
    }
    meterValuesRequest(connector, transactionId, timestamp, currentMeterSample(frameEnergy(energy)),
                       meterValuesMeasurands());
}

bool readTriggerRequest(const RequestObject &request, const char *action, std::string &requestedMessage,
                        int &connectorId)
{
    MemberReader members(request);
    requestedMessage = members.decodedText("requestedMessage");
    // The own connector stands in for an absent connectorId, so a request without one matches the
    // Own rows.
    connectorId = ownConnectorId();
    // The full int range is accepted here: a connector the station does not have is a matter for
    // the table, which refuses it, and does not make the request malformed.
    if (members.has("connectorId"))
        connectorId = members.integer("connectorId", INT_MIN, INT_MAX);
    // The reader gathers errors across the calls above, so one check covers both members, and
    // neither value may be used before it.
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: %s\n", action, members.error().c_str());
        return false;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- requestedMessage: %s\n", requestedMessage.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", connectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "mesaj: %s", requestedMessage.c_str());
    return true;
}

}  // namespace

int answerTriggerRequest(const RequestObject &request, const char *uniqueId, const char *action,
                         TriggerDecision decide, TriggerResponse respond)
{
    printf("remote id: %s\n", uniqueId);
    std::string requestedMessage;
    int connectorId;
    // An unreadable request returns before any answer or triggered message; the caller learns of
    // it from the return value.
    if (!readTriggerRequest(request, action, requestedMessage, connectorId))
        return CALL_MALFORMED;
    TriggerAnswer answer = decide(requestedMessage, connectorId);
    // The answer goes first, so that the central system sees the status before the message it
    // triggered.
    respond(uniqueId, answer.status);
    sendTriggeredMessage(answer.message);
    return CALL_HANDLED;
}

// Reads the TriggerMessage column. FirmwareStatusNotification, for example, is Accepted here but
// NotImplemented in the extended column.
TriggerAnswer answerTrigger(const std::string &requestedMessage, int connectorId)
{
    const TriggerRow *row = findRow(requestedMessage, connectorId);
    return row ? row->trigger : refused;
}

// Reads the ExtendedTriggerMessage column. SignChargePointCertificate is Accepted only here; the
// other column rejects it.
TriggerAnswer answerExtendedTrigger(const std::string &requestedMessage, int connectorId)
{
    const TriggerRow *row = findRow(requestedMessage, connectorId);
    return row ? row->extended : refused;
}

void sendTriggeredMessage(TriggeredMessage message)
{
    switch (message) {
    case TriggeredMessage::None:
        return;
    case TriggeredMessage::BootNotification: {
        // The lock lives only in this inner block, so both flags are set and stateLock is free
        // again before the boot notification is requested.
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.availabilityReported = 1;
        pendingCommandState.triggerInProgress = 1;
    }
        triggeredBootNotificationRequest();
        return;
    case TriggeredMessage::DiagnosticsStatusNotification:
        // The reader may not be registered yet, in which case the empty string becomes Idle. The
        // temporary string lasts until the call returns, which keeps the c_str pointer valid for
        // its duration.
        diagnosticsStatusNotificationRequest(
            statusOrIdle(diagnosticsStatusReader ? diagnosticsStatusReader() : std::string()).c_str());
        return;
    case TriggeredMessage::FirmwareStatusNotification: {
        std::string status;
        {
            // The status is copied under the lock and sent from the copy, keeping stateLock out of
            // the request call.
            std::lock_guard<std::mutex> hold(stateLock);
            status = stationBusIdentity.firmwareUpdateStatus;
        }
        firmwareStatusNotificationRequest(statusOrIdle(status).c_str());
        return;
    }
    case TriggeredMessage::Heartbeat: {
        // The interval is read before stateLock is taken, so the configuration is not accessed
        // while holding it. Setting the timer to the full interval makes the heartbeat due; no
        // heartbeat is sent from here.
        int interval = configWorkingCopy(ConfigKey::HeartbeatInterval);
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.heartbeatTimer = interval;  // due at the next tick
        return;
    }
    case TriggeredMessage::MeterValues:
        sendMeterValues();
        return;
    case TriggeredMessage::SigningRequest:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "New EXTENDED TRIGGER MESSAGE : SignChargePointCertificate \n");
        signChargePointCertificate();
        return;
    // Sends nothing itself: it resets the reported state and raises triggerInProgress. Unlike
    // StationStatus below, it also overwrites previousPilotState. All three writes happen under
    // one lock, so no other holder sees only part of them.
    case TriggeredMessage::ConnectorStatus: {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "status'a girdi");
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.previousPilotState = -1;
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "prev state %d", connectorState.previousPilotState);
        connectorState.availabilityReported = 0;
        pendingCommandState.triggerInProgress = 1;
        return;
    }
    case TriggeredMessage::StationStatus: {
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.availabilityReported = 0;
        pendingCommandState.triggerInProgress = 1;
        return;
    }
    // The two note messages go with a NotImplemented status, so only a log line follows.
    case TriggeredMessage::LogStatusNote:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Diagnostic'e girdi");
        return;
    case TriggeredMessage::FirmwareStatusNote:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "FirmwareStatusNotification'e girdi");
        return;
    }
}

// The pointer is stored without a lock, so it has to be set before requests are handled on other
// threads. Passing null returns to the Idle status.
void setDiagnosticsStatusReader(DiagnosticsStatusReader reader)
{
    diagnosticsStatusReader = reader;
}
