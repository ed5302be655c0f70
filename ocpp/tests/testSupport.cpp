/*
 * Prepares the records, the routing connection and the command and sleep seams for unit tests.
 * captureRoutingFrames readies the connection's queue, takeRoutingFrames empties it, and
 * installFakeSeams puts in recorders that fill commandsRun and sleepsTaken.
 */
#include "testSupport.h"

#include "busSockets.h"
#include "ocppMode.h"
#include "records.h"
#include "seams.h"
#include "webSocketLinkState.h"

#include <sys/eventfd.h>

#include <new>

std::vector<std::string> commandsRun;
std::vector<unsigned int> sleepsTaken;
void (*onSleep)() = nullptr;

template <typename T>
static void renew(T &record)
{
    // Rebuilt in place, so the record keeps its address; atomic members rule out plain assignment.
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

void captureRoutingFrames()
{
    if (routingConnection.wakeFd < 0)
        routingConnection.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    routingConnection.name = "test routing";
    takeRoutingFrames();
}

std::vector<std::string> takeRoutingFrames()
{
    // Held until the queue is cleared, so no frame slips in uncopied.
    std::lock_guard<std::mutex> guard(routingConnection.outgoingLock);
    std::vector<std::string> frames(routingConnection.outgoing.begin(), routingConnection.outgoing.end());
    routingConnection.outgoing.clear();
    return frames;
}

static int recordCommand(const char *const argv[])
{
    std::string line;
    for (int i = 0; argv[i]; i++)
        line += (i ? " " : "") + std::string(argv[i]);
    commandsRun.push_back(line);
    return 0;
}

static void recordSleep(unsigned int seconds)
{
    sleepsTaken.push_back(seconds);
    // The hook runs after the entry is stored, and may be null.
    if (onSleep)
        onSleep();
}

void installFakeSeams()
{
    runCommand = recordCommand;
    sleepSeconds = recordSleep;
    commandsRun.clear();
    sleepsTaken.clear();
    // A test sets its hook after this call, which drops it.
    onSleep = nullptr;
}
