/*
 * Holds the bus connections and connects them in turn: the web-configuration subscriber, the
 * routing dealer, then the smart-charging dealer. The first failure ends the setup with -1.
 */
#include "busSockets.h"

#include "logging.h"

#include <cstdio>

BusConnection routingConnection;
BusConnection smartConnection;
BusConnection webconfigConnection;

int connectBusSockets()
{
    printf("connecting.......................................");
    // Success means the socket is set up, not that a peer is listening: ZeroMQ connects in the
    // background.
    if (busConnectSubscriber(webconfigConnection, "webconfig subscriber", WEBCONFIG_ENDPOINT) != 0)
        return -1;
    printf("Subscriber connection OK..........................................\n");
    if (busConnectDealer(routingConnection, "routing dealer", ROUTING_IDENTITY, ROUTING_ENDPOINT) != 0)
        return -1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "connection OK.........\n");
    if (busConnectDealer(smartConnection, "smart dealer", SMARTCHARGE_IDENTITY, SMARTCHARGE_ENDPOINT) != 0)
        return -1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Smart dealer connection OK.........\n");
    return 0;
}
