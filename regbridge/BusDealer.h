#pragma once

#include <mutex>
#include <string>

#include "BusLink.h"

// The DEALER socket "REGBRIDGE" on the station's message router. Every
// socket call holds the bus lock; the receiver waits on the socket's file
// descriptor without it, so a sender never waits for a pending receive.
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
    std::mutex busMutex_;
};
