/*
 * Defines the single set of link flags that threads share.
 */
#include "webSocketLinkState.h"

WebSocketLinkState webSocketLinkState;
