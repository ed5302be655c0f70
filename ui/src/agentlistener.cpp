/*
 * Connects to the message router with a DEALER socket and turns incoming JSON frames into calls on
 * the station model or into signals. run() loops in one thread: it polls, sends a status request
 * if one is pending, receives a frame and passes it to handleFrame(), which picks a handler by the
 * message type. While the station status is Initializing, a detached poller thread sets
 * statusRequestPending every 30 seconds. It only sets that flag and leaves the sending to run(),
 * because a ZeroMQ socket must not be used by two threads at once.
 */
#include "agentlistener.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <chrono>
#include <functional>
#include <utility>
#include <thread>
#include <zmq.h>

#include "logging.h"
#include "logredaction.h"
#include "station.h"

namespace {

const char statusRequest[] = "{\"type\":\"GeneralStatus\"}";
constexpr auto statusPollPeriod = std::chrono::seconds(30);
// How long a receive waits before the agent thread looks for a queued request.
constexpr long receiveWaitMs = 200;

} // namespace

AgentListener::AgentListener(Station &station)
    : station(station), socket(zmq_socket(busContext(), ZMQ_DEALER))
{
}

AgentListener::~AgentListener()
{
    zmq_close(socket);
}

void AgentListener::run()
{
    // The identity counts only for connections made after it is set, so this has to come before
    // zmq_connect().
    zmq_setsockopt(socket, ZMQ_IDENTITY, "UI", 2);
    zmq_connect(socket, qUtf8Printable(station.files.routerEndpoint));
    sendStatusRequest();
    for (;;) {
        zmq_pollitem_t item = {socket, 0, ZMQ_POLLIN, 0};
        const int ready = zmq_poll(&item, 1, receiveWaitMs);
        // exchange() reads and clears the flag in one step, so a request raised while this one is
        // being sent stays for the next pass. The check stands before the test of ready because a
        // poll that timed out must still send.
        if (statusRequestPending.exchange(false))
            sendStatusRequest();
        if (ready <= 0 || !(item.revents & ZMQ_POLLIN))
            continue;
        if (frame.receive(socket))
            handleFrame(frame);
    }
}

void AgentListener::sendStatusRequest()
{
    // sizeof counts the closing NUL, so one byte is taken off and only the JSON text goes out.
    if (zmq_send(socket, statusRequest, sizeof statusRequest - 1, 0) < 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Can't send GeneralStatus request: %s\n", zmq_strerror(zmq_errno()));
}

void AgentListener::handleFrame(const BusFrame &received)
{
    if (received.dropIfCut())
        return;
    if (!received.document.isObject()) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Dropped message that is no JSON object: %.200s\n",
                    withIdTagsHidden(received.text).c_str());
        return;
    }
    const QJsonObject &message = received.message;
    Shadow &shadow = *station.shadow;
    using Handler = std::function<void()>;
    // In the order the types are matched; every type but MeterValues is logged first.
    const std::pair<const char *, Handler> dispatch[] = {
        {"StatusNotification", [&] { shadow.parseStatusNotification(message); }},
        {"ChargeStationStatusNotification", [&] { station.parseChargeStationStatusNotification(message); }},
        {"FirmwareUpdateStatus", [&] { station.parseFirmwareUpdateStatus(message); }},
        {"Authorize", [&] { emit RFIDCheckSignal(); }},
        {"AuthorizationStatus", [&] { shadow.parseAuthorizationStatus(message); }},
        {"AuthorizationResponse",
         [&] {
             // A reply without idTagInfo or status gives an undefined value here, which counts as
             // a refusal, like any status other than Accepted.
             const QJsonValue status = message.value("idTagInfo").toObject().value("status");
             if (!status.isString() || status.toString() != QLatin1String("Accepted"))
                 emit RFIDErrorSignal();
         }},
        {"MeterValues", [&] { shadow.parseMeterValues(message.value("meterValue").toArray()); }},
        {"ChargeSessionStatus", [&] { shadow.parseChargeSessionStatus(message); }},
        {"DelayChargeNotification", [&] { station.parseDelayChargeNotification(message); }},
        {"EcoChargeNotification", [&] { station.parseEcoChargeNotification(message); }},
        {"ReserveNow", [&] { shadow.parseReserveNow(message); }},
        {"currentOfferedEv", [&] { shadow.parseCurrentOfferedEv(message); }},
        {"smartActivated", [&] { shadow.readSmartActivated(); }},
        {"generalUpdate",
         [&] {
             emit setLanguageSignal();
             emit setThemeSignal();
         }},
    };
    // The first equal name wins and ends the search; a type that is not in the table is passed
    // over without a log line.
    for (const auto &[name, handle] : dispatch) {
        if (received.type != QLatin1String(name))
            continue;
        if (received.type != QLatin1String("MeterValues"))
            logStandard(LOG_COLOUR_INFO, LOG_INFO, "RECEIVED: %s\n", withIdTagsHidden(received.text).c_str());
        handle();
        return;
    }
}

void AgentListener::requestStationStatus()
{
    QMutexLocker lock(&pollerMutex);
    if (pollerRunning)
        return;
    pollerRunning = true;
    std::thread([this] { requestStationStatusThread(); }).detach();
}

void AgentListener::requestStationStatusThread()
{
    for (;;) {
        {
            // Checked under pollerMutex so that a new Initializing either keeps this poller or starts the next.
            QMutexLocker lock(&pollerMutex);
            if (station.readChargeStationStatus() != value(Enum::ChargeStationStatus::Initializing)) {
                pollerRunning = false;
                return;
            }
        }
        statusRequestPending = true;
        std::this_thread::sleep_for(statusPollPeriod);
    }
}
