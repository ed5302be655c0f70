#include "supervision/supervisor.h"

#include "bus/busOutbound.h"
#include "config/configStore.h"
#include "logging.h"
#include "config/ocppMode.h"
#include "link/webSocketLinkState.h"
#include "link/webSocketSession.h"

#include <cstdio>

namespace {

enum { PONG_MISSES_ALLOWED = 1, CELLULAR_RESET_COUNT_MAX = 64999 };

// The longer the link stays down, the longer the agent waits for the next notice.
struct EscalationStage {
    int lastCount;  // the stage holds for cellularResetCount up to this value
    int seconds;
    const char *line;
};

const EscalationStage escalationStages[] = {
    {4, 305, "\n\n1 dakika\n\n"},
    {9, 605, "\n\n5 dakika\n\n"},
    {14, 1205, "\n\n10 dakika\n\n"},
    {CELLULAR_RESET_COUNT_MAX, 3605, "\n\n1 saat\n\n"},
};

const EscalationStage &stageFor(int count)
{
    for (const EscalationStage &stage : escalationStages)
        if (count <= stage.lastCount)
            return stage;
    return escalationStages[0];
}

}  // namespace

void superviseWebSocketPing()
{
    int interval = configWorkingCopy(ConfigKey::WebSocketPingInterval);
    if (interval == 0)
        return;
    WebSocketLinkState &link = webSocketLinkState;
    if (link.pingIdleSeconds++ >= interval) {
        requestWebSocketPing();
        link.pingIdleSeconds = 0;
    }
    if (link.pongMisses <= PONG_MISSES_ALLOWED)
        return;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "pong receive error...............\n");
    printf("Restarting connection...............\n");
    link.pongMisses = 0;
    closeSupervisedSession();
}

void superviseDisconnection()
{
    WebSocketLinkState &link = webSocketLinkState;
    if (link.ws_established || ocpp_enabled_flag != 1)
        return;
    int count = link.cellularResetCount;
    const EscalationStage &stage = stageFor(count);
    if (++link.offlineSeconds < stage.seconds)
        return;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "%s", stage.line);
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "gsm reset counter = %d\n", count);
    link.cellularResetCount = count >= CELLULAR_RESET_COUNT_MAX ? 0 : count + 1;
    // Opened before each notice: a station that never connected starts with it closed.
    link.connectedNoticeGate = 0;
    uart_message(BUS_CONNECTION_NOTICE, 0);
    // The next stage may announce the lost link again.
    link.connectedNoticeGate = 0;
    link.offlineSeconds = 0;
}
