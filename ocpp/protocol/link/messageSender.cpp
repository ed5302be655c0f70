#include "link/messageSender.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "logging.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"
#include "link/webSocketSession.h"

namespace {
// At most one pass per period, so a burst of frames leaves at that pace.
const std::chrono::milliseconds senderPassPeriod(100);
char senderText[OUTGOING_FRAME_MAX + 1];  // sender thread only
}  // namespace

int messageSenderPass()
{
    // Frames wait in the ring while the link is down: the transaction frames
    // among them go out after the next BootNotification.
    if (!webSocketLinkState.ws_established || webSocketLinkState.pingRequest || !webSocketLinkState.writeableIdle ||
        webSocketLinkState.sendPending)
        return 0;
    uint8_t connectorId = 0;
    if (!takeSenderRecord(senderText, sizeof senderText, &connectorId))
        return 0;
    printf("Message Exist\n");
    webSocketLinkState.pingIdleSeconds = 0;
    printf("messageSender(%zu) conn id: %d, %s\n", strlen(senderText), connectorId, senderText);
    if (isSlaveConnector(connectorId))
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "No connector-group link for connector %d, frame dropped\n", connectorId);
    else
        webSocketSend(senderText);
    memset(senderText, 0, sizeof senderText);
    return 1;
}

void messageSender()
{
    initializeSenderRingBuffer();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "message Sender Start\n");
    // A frame queued after a quiet spell leaves at once; one that waits for a
    // busy link is tried again each period.
    std::chrono::steady_clock::time_point lastPass;
    for (;;) {
        waitForSenderRecord();
        std::this_thread::sleep_until(lastPass + senderPassPeriod);
        lastPass = std::chrono::steady_clock::now();
        messageSenderPass();
    }
}

void startMessageSenderThread()
{
    std::thread(messageSender).detach();
}
