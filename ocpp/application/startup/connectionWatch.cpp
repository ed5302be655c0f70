/*
 * Runs WebSocket sessions at start-up and again when the watch finds the link down. Both paths
 * call runWebSocketSession, which blocks until the session ends, so the first one gets a detached
 * thread. Later ones choose between the file's URL and the settings by urlFromFile and
 * fileUrlTries.
 */
#include "startup/connectionWatch.h"

#include <thread>

#include "config/centralSystemEndpoint.h"
#include "stateFiles/connectionUrlFile.h"
#include "logging.h"
#include "config/ocppSettings.h"
#include "link/webSocketLinkState.h"
#include "link/webSocketSession.h"

void startWebSocketSessionThread()
{
    std::thread([] { runWebSocketSession(); }).detach();
}

void reopenWebSocketSession()
{
    if (centralSystemEndpoint.urlFromFile != 1) {
        runWebSocketSession();
        return;
    }
    // Tries 0, 1 and 2 each run a session below; the call that finds 3 comes here instead.
    if (centralSystemEndpoint.fileUrlTries > 2) {
        removeConnectionUrlFile();
        logStandard(LOG_COLOUR_INFO, LOG_INFO,
                    "ws establish run return to the db URL...................................................\n");
        webSocketLinkState.stopRequest = 1;
        webSocketLinkState.ws_established = 0;
        closeWebSocketSession();
        centralSystemEndpoint.urlFromFile = 0;
        readOcppSettings(1);
        runWebSocketSession();
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO,
                "ws establish run URL from json tries %d...................................................\n",
                centralSystemEndpoint.fileUrlTries.load());
    runWebSocketSession();
    centralSystemEndpoint.fileUrlTries++;
    centralSystemEndpoint.urlFromFile = 1;
}
