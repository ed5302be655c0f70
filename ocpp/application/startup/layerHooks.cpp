/*
 * Joins the lower layers to the rest of the program by handing them functions to call.
 * connectLayers fills two hook tables and registers the single handlers; afterwards the link, the
 * parser and the request handlers call back into the functions above it. Those that touch shared
 * records hold stateLock, and those that read the endpoint or the settings hold configStoreLock.
 * Requests for the smart-charging service all leave through smartChargeSendMessage.
 */
#include "startup/layerHooks.h"

#include <mutex>

#include "authorization/authorization.h"
#include "authorize.h"
#include "bootNotification.h"
#include "bus/busOutbound.h"
#include "callResultRouter.h"
#include "centralSystemDispatcher.h"
#include "config/centralSystemEndpoint.h"
#include "config/configChange.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "connectorGroup/masterFrameDispatcher.h"
#include "frames/oneMemberAnswers.h"
#include "getDiagnostics.h"
#include "link/linkHooks.h"
#include "link/webSocketSession.h"
#include "ocppJFrameParser.h"
#include "offline/offlineAnswers.h"
#include "records/records.h"
#include "reset.h"
#include "smartCharge/smartChargeLink.h"
#include "smartChargeHooks.h"
#include "startTransaction.h"
#include "supervision/supervisor.h"
#include "remoteStartTransaction.h"
#include "remoteStopTransaction.h"
#include "frames/triggeredMessages.h"
#include "transaction/remoteDecisions.h"
#include "station/seams.h"
#include "stores/offlineQueueState.h"
#include "stores/offlineReplayCursor.h"

namespace {

void onOpening()
{
    // From now on the clock follows the central system.
    static const char *const ntpOff[] = {"timedatectl", "set-ntp", "0", nullptr};
    runCommand(ntpOff);
    bootNotificationRequest();
}

// Lets replay go on by clearing replayIdle, and starts the boot retry count afresh, so that tries
// counted on an earlier link do not carry over to this one.
void onConnected()
{
    offlineQueueState.replayIdle = 0;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        bootHeartbeatState.bootRetryTimer = 0;
        bootHeartbeatState.bootResendCount = 0;
    }
    // Sent after the block above has released stateLock, so the bus call does not run with the
    // lock held.
    uart_message(BUS_CONNECTION_NOTICE, 1);
}

// Reverses onConnected for the queue: offline_flag goes up and replay rests until the next
// connection clears replayIdle.
void onClosed()
{
    offlineQueueState.offline_flag = 1;
    offlineQueueState.replayIdle = 1;
    // No answer comes on a lost link: the row in flight is sent again later.
    replayedRowLost();
}

// The user of the URL in use: the override's charge point while it is in force.
void readCredentials(std::string &user, std::string &password)
{
    // User and password are copied under one hold of the lock, so a settings change made under the
    // same lock cannot pair an old user with a new password.
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    user = chargePointIdInUse();
    password = configValues.ba_pass;
}

// A connector-group master routes each message by connector first.
void onFrameReceived(const char *text)
{
    if (connectorGroupRouting())
        masterFrameDispatcher(text);
    else
        parseOcppJFrame(text);
}

void readTarget(LinkTarget &target)
{
    // One hold covers host, path, port and TLS flag, so they belong to the same address.
    std::lock_guard<std::recursive_mutex> hold(configStoreLock());
    target.host = centralSystemEndpoint.host;
    target.path = centralSystemEndpoint.path;
    target.port = centralSystemEndpoint.port;
    target.tls = centralSystemEndpoint.tlsFlag != 0;
    // Tells only whether a password exists; the password itself is handed out by readCredentials.
    target.passwordSet = !configValues.ba_pass.empty();
}

// Returns the send result as it is, a SMART_ code, unlike tellLocalListWaiting and
// forwardToService, which turn it into 0 or 1.
int startDiagnostics(const std::string &location, const std::string &startTime, const std::string &stopTime,
                     const char *uniqueId)
{
    SmartChargeRequest request;
    request.location = location.c_str();
    request.startTime = startTime.c_str();
    request.stopTime = stopTime.c_str();
    request.uniqueId = uniqueId;
    return smartChargeSendMessage(SMART_START_DIAGNOSTICS, request);
}

void stopCharging()
{
    smartChargeSendMessage(SMART_STOP_CHARGING);
}

// 0 when the notice was sent, 1 for every other send result.
int tellLocalListWaiting()
{
    return smartChargeSendMessage(SMART_SEND_LOCAL_LIST) == SMART_SENT ? 0 : 1;
}

// The request handlers' forwards as the link's message kinds.
int forwardToService(SmartForward what, const char *text, const char *uniqueId)
{
    SmartChargeRequest request;
    request.uniqueId = uniqueId;
    request.jsonText = text;
    int kind = SMART_SET_CHARGING_PROFILE;
    switch (what) {
    case SmartForward::ChargingProfile: kind = SMART_SET_CHARGING_PROFILE; break;
    case SmartForward::RemoteStartProfile: kind = SMART_REMOTE_START_PROFILE; break;
    case SmartForward::ClearChargingProfile: kind = SMART_CLEAR_CHARGING_PROFILE; break;
    // Here the text is the duration, not JSON: a text of "3600" goes into duration and jsonText
    // stays empty. The other three kinds pass the text as jsonText.
    case SmartForward::CompositeSchedule:
        kind = SMART_COMPOSITE_SCHEDULE;
        request.jsonText = "";
        request.duration = text;
        break;
    }
    // The callers see only 0 for sent and 1 for not sent, whatever the reason.
    return smartChargeSendMessage(kind, request) == SMART_SENT ? 0 : 1;
}

bool localListReportedEmpty()
{
    std::lock_guard<std::mutex> hold(stateLock);
    return smartChargeState.localListEmpty != 0;
}

// Only a running session is closed: the wait would only slow start-up.
void closeRunningSession()
{
    if (webSocketSessionRunning())
        closeWebSocketSession();
}

std::string reportedDiagnosticsStatus()
{
    // The text is returned by value and copied before the guard is released, so the caller can use
    // it without the lock.
    std::lock_guard<std::mutex> hold(stateLock);
    return smartChargeState.diagnosticsStatus;
}

}  // namespace

void connectLayers()
{
    // The table is filled completely before setLinkHooks hands it over; a new link hook must be
    // assigned above that call.
    LinkHooks hooks;
    hooks.opening = onOpening;
    hooks.connected = onConnected;
    hooks.closed = onClosed;
    hooks.frameReceived = onFrameReceived;
    hooks.credentialsWanted = readCredentials;
    hooks.targetWanted = readTarget;
    hooks.frameOffline = offlineMessagegHandler;
    setLinkHooks(hooks);
    registerCentralSystemDispatcher();
    registerCallResultRouter();
    setConfigChangeAnswer(changeConfigurationResponse);
    setDiagnosticsStarter(startDiagnostics);
    setAuthorizeStatusHandler(applyAuthorizationStatus);
    setSessionCloser(closeRunningSession);
    SmartChargeHooks smartHooks;
    smartHooks.localListWaiting = tellLocalListWaiting;
    smartHooks.localListEmpty = localListReportedEmpty;
    smartHooks.forward = forwardToService;
    setSmartChargeHooks(smartHooks);
    setChargingStopper(stopCharging);
    setResetAcceptor(acceptReset);
    setRemoteStartDecider(decideRemoteStart);
    setRemoteStopDecider(decideRemoteStop);
    setDiagnosticsStatusReader(reportedDiagnosticsStatus);
}
