/*
 * Gives unit tests a station without real sockets, commands or waiting. Records are rebuilt in
 * place, the two bus connections hold their frames in memory until a test takes them, and the
 * seams for commands, sleep and the clock point at recorders. freshConnectedStation joins these
 * steps. The recorded lists, the hook and the fake clock are shared by all tests, so
 * installFakeSeams has to run before each test that uses them.
 */
#include "testSupport.h"

#include "busSockets.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "records/records.h"
#include "station/seams.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"

#include <nlohmann/json.hpp>
#include <sys/eventfd.h>

#include <new>

std::vector<std::string> commandsRun;
std::vector<unsigned int> sleepsTaken;
void (*onSleep)() = nullptr;

// Moves only with the recorded sleeps.
static long fakeSeconds = 0;

static long readFakeSeconds()
{
    return fakeSeconds;
}

template <typename T>
static void renew(T &record)
{
    // Destroyed and rebuilt at the same address, because a record with atomic members, such as
    // webSocketLinkState, cannot be assigned a fresh value. No other thread may use it meanwhile.
    record.~T();
    new (&record) T();
}

void resetRecords(int ocppEnabled)
{
    renew(connectorState);
    renew(meterReadings);
    renew(transactionState);
    renew(reservationState);
    renew(pendingCommandState);
    renew(bootHeartbeatState);
    renew(stationBusIdentity);
    renew(webSocketLinkState);
    ocpp_enabled_flag = ocppEnabled;
}

static std::vector<std::string> takeFrames(BusConnection &connection)
{
    // Copy and clear share one lock, so a frame queued in between is not lost.
    std::lock_guard<std::mutex> guard(connection.outgoingLock);
    std::vector<std::string> frames(connection.outgoing.begin(), connection.outgoing.end());
    connection.outgoing.clear();
    return frames;
}

static void captureFrames(BusConnection &connection, const char *name)
{
    if (connection.wakeFd < 0)
        connection.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    connection.name = name;
    // Drops what was queued before the capture.
    takeFrames(connection);
}

void captureRoutingFrames()
{
    captureFrames(routingConnection, "test routing");
}

std::vector<std::string> takeRoutingFrames()
{
    return takeFrames(routingConnection);
}

void captureSmartFrames()
{
    captureFrames(smartConnection, "test smart");
}

std::vector<std::string> takeSmartFrames()
{
    return takeFrames(smartConnection);
}

static int recordCommand(const char *const argv[])
{
    std::string line;
    // argv ends with a null pointer; {"date", "-u"} is recorded as date -u.
    for (int i = 0; argv[i]; i++)
        line += (i ? " " : "") + std::string(argv[i]);
    commandsRun.push_back(line);
    return 0;
}

static void recordSleep(unsigned int seconds)
{
    sleepsTaken.push_back(seconds);
    // The clock moves before the hook runs, so the hook sees the new time.
    fakeSeconds += seconds;
    if (onSleep)
        onSleep();
}

void installFakeSeams()
{
    runCommand = recordCommand;
    sleepSeconds = recordSleep;
    monotonicSeconds = readFakeSeconds;
    // Each test starts long after the last: no rate limit carries over.
    fakeSeconds += 86400;
    commandsRun.clear();
    sleepsTaken.clear();
    onSleep = nullptr;
}

void freshConnectedStation()
{
    // Comes first, since it would wipe the flags set below.
    resetRecords(1);
    installFakeSeams();
    captureRoutingFrames();
    captureSmartFrames();
    initializeSenderRingBuffer();
    webSocketLinkState.connectionStatus = 1;
    webSocketLinkState.centralSystemOnline = 1;
    connectorState.availabilityReported = 1;
}

void setConfigValue(ConfigKey key, const std::string &text)
{
    // The second call gets only the key, so the text must be stored before it.
    setConfigText(key, text);
    setWorkingCopyFromText(key);
}

void setConfigFlag(ConfigKey key, bool value)
{
    setConfigValue(key, value ? "true" : "false");
}

std::vector<std::string> takeAuthorizationResponses()
{
    std::vector<std::string> parts;
    for (const std::string &frame : takeRoutingFrames()) {
        // Status Accepted with idTag A1 becomes bus:Accepted(A1), and without an idTag the
        // brackets stay empty. A frame that is not JSON throws.
        nlohmann::json message = nlohmann::json::parse(frame);
        if (message.value("type", "") == "AuthorizationResponse")
            parts.push_back("bus:" + message["idTagInfo"]["status"].get<std::string>() + "(" +
                            message["idTagInfo"].value("idTag", "") + ")");
    }
    return parts;
}
