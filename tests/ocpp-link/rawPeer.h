// A central system that speaks raw WebSocket bytes, for the tests of what the
// station does with frames no well-behaved server sends. One connection at a
// time on 127.0.0.1; every wait has a deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class RawPeer {
public:
    struct Frame {
        int opcode;
        std::string payload;
    };

    RawPeer();
    ~RawPeer();
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    int port() const { return port_; }
    // Accepts the next connection and answers its handshake (subprotocol ocpp1.6).
    bool accept(std::chrono::milliseconds timeout);
    void send(const std::string &bytes);
    // The next frame of the station (unmasked); nothing when the time is up or the link ends.
    std::optional<Frame> readFrame(std::chrono::milliseconds timeout);
    // Closes the connection without a close frame.
    void drop();

    // A frame header: FIN, the opcode and the announced payload length (unmasked).
    static std::string header(int opcode, uint64_t length);

private:
    bool readExactly(std::string &out, size_t count, std::chrono::steady_clock::time_point deadline);

    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};
