#pragma once

#include <string>

// One connection to the station's message router. The frame transport is
// virtual so the station hub can be driven without sockets.
class BusLink {
public:
    virtual ~BusLink() = default;

    // Waits for the next frame; returns exactly its bytes.
    virtual std::string receiveFrame() = 0;
    // Sends the text as one frame, without a terminator.
    virtual void sendFrame(const std::string &text) = 0;

    void sendFailsafeCurrent(int current);
    void sendFailsafeTimeout(int timeout);
    void sendRegbridgeCurrent(int current);

private:
    void sendSetting(const char *type, int value);
};
