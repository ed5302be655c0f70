/*
 * Defines the single shared instance of the link's polled flags.
 */
#include "link/webSocketLinkState.h"

WebSocketLinkState webSocketLinkState;
