// The program's three bus connections, created once at start before any
// thread can send, and kept for the life of the process.
#pragma once

#include "busConnection.h"

#define ROUTING_ENDPOINT "ipc:///var/lib/routing.ipc"
#define ROUTING_IDENTITY "OCPP1.6"
#define SMARTCHARGE_ENDPOINT "ipc:///var/lib/smartcharge.ipc"
#define SMARTCHARGE_IDENTITY "Smart"
#define WEBCONFIG_ENDPOINT "ipc:///var/lib/webconfig.ipc"

extern BusConnection routingConnection;    // DEALER to the station agent's message router
extern BusConnection smartConnection;      // DEALER to the smart-charging service
extern BusConnection webconfigConnection;  // SUB to the web-configuration feed, receive only

// 0 when all three are connected, -1 when one is not (the program cannot run then).
int connectBusSockets();
