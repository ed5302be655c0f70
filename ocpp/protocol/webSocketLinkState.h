// Flags of the link to the central system that other threads poll.
#pragma once

#include <atomic>

struct WebSocketLinkState {
    std::atomic<int> ws_established{0};
    std::atomic<int> stopRequest{0};
    // Lets "ocppConnected" and "ocppDisconnected" notices alternate.
    std::atomic<int> connectedNoticeGate{1};
};

extern WebSocketLinkState webSocketLinkState;
