#pragma once

#include <mutex>
#include <string>

#include "BusLink.h"

// The DEALER socket "REGBRIDGE" on the station's message router. Every
// socket call holds the bus lock; the receiver waits on the socket's file
// descriptor without it, so a sender never waits for a pending receive. A
// send can take the descriptor's edge meant for the receiver, so it passes
// the wake-up on through wakeDescriptor_.
class BusDealer : public BusLink {
public:
    static constexpr const char *ENDPOINT = "ipc:///var/lib/routing.ipc";
    static constexpr const char *IDENTITY = "REGBRIDGE";

    explicit BusDealer(const std::string &endpoint = ENDPOINT);
    BusDealer(const BusDealer &) = delete;
    BusDealer &operator=(const BusDealer &) = delete;
    ~BusDealer() override;

    std::string receiveFrame() override;
    void sendFrame(const std::string &text) override;

private:
    bool frameWaiting();
    void waitForActivity();

    void *context_;
    void *socket_;
    int descriptor_ = -1;
    int wakeDescriptor_;
    std::mutex busMutex_;
};
