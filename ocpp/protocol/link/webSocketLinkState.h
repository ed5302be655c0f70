// Flags of the link to the central system that other threads poll.
#pragma once

#include <atomic>
#include <cstdint>

struct WebSocketLinkState {
    std::atomic<int> ws_established{0};
    std::atomic<int> stopRequest{0};
    // Lets "ocppConnected" and "ocppDisconnected" notices alternate.
    std::atomic<int> connectedNoticeGate{1};
    std::atomic<int> connectionStatus{0};      // the central system accepted the BootNotification
    std::atomic<int> centralSystemOnline{1};   // 0 from a connection error or close until the next connection
    std::atomic<int> connectionAttempts{0};    // sessions run since the last established connection
    std::atomic<int> sendPending{0};           // a frame waits in the send slot
    std::atomic<int> writeableIdle{1};         // 0 while a writeable event is handled
    std::atomic<int> pingRequest{0};           // a ping goes out at the next writeable event
    std::atomic<int> pongMisses{0};            // pings written since the last pong
    std::atomic<int> pingIdleSeconds{0};       // seconds without a frame sent or received
    std::atomic<int> offlineSeconds{0};        // counted by the supervisor while disconnected
    std::atomic<int> cellularResetCount{0};
};

extern WebSocketLinkState webSocketLinkState;
