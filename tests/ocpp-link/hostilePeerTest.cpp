// The link against a peer that breaks the rules: a frame announced beyond the
// message limit, a binary frame, a connection that ends inside a frame.
#include "linkStation.h"
#include "rawPeer.h"

using namespace std::chrono_literals;

namespace {

class HostilePeer : public LinkStation {
protected:
    // Starts ocpp against the raw peer and takes its BootNotification.
    void connect()
    {
        startProgram("ws://127.0.0.1:" + std::to_string(peer.port()));
        ASSERT_TRUE(peer.accept(40s)) << logText();
        auto boot = peer.readFrame(10s);
        ASSERT_TRUE(boot) << logText();
        ASSERT_NE(boot->payload.find("BootNotification"), std::string::npos) << boot->payload;
    }

    // The status code of the station's close frame; -1 when none came in time.
    int closeCode()
    {
        while (auto frame = peer.readFrame(10s))
            if (frame->opcode == 8)
                return frame->payload.size() >= 2
                           ? (static_cast<unsigned char>(frame->payload[0]) << 8) |
                                 static_cast<unsigned char>(frame->payload[1])
                           : 0;
        return -1;
    }

    RawPeer peer;
};

}  // namespace

TEST_F(HostilePeer, FrameAnnouncedBeyondTheLimitIsRefusedAtOnceWith1009)
{
    connect();
    // 2^62 bytes announced, one receive piece sent: the station must not wait for the rest.
    peer.send(RawPeer::header(1, uint64_t(1) << 62) + "[3,\"x\",{\"a\":\"" + std::string(4096, 'a'));
    EXPECT_EQ(closeCode(), 1009) << logText();
    EXPECT_TRUE(waitForLog("longer than 2048576 bytes: connection closed \\(1009\\)", 5s)) << logText();
}

TEST_F(HostilePeer, BinaryFrameIsClosedWith1003)
{
    connect();
    std::string call = "[2,\"b1\",\"Reset\",{\"type\":\"Soft\"}]";
    peer.send(RawPeer::header(2, call.size()) + call);
    EXPECT_EQ(closeCode(), 1003) << logText();
    EXPECT_TRUE(waitForLog("Binary message received, OCPP-J uses text: connection closed \\(1003\\)", 5s)) << logText();
    EXPECT_EQ(logText().find("Reset"), std::string::npos) << "a binary frame is never taken as a CALL";
}

TEST_F(HostilePeer, ConnectionClosedInAnyReceiveStateIsNoticedAtOnce)
{
    const struct {
        const char *state;
        std::string bytes;
    } cases[] = {
        {"inside a frame header", RawPeer::header(1, 100).substr(0, 1)},
        {"after a header announcing 2^62 bytes", RawPeer::header(1, uint64_t(1) << 62)},
        {"inside the payload of a frame announcing 2^62 bytes", RawPeer::header(1, uint64_t(1) << 62) + "[3,\"x\""},
        {"inside a frame's payload", RawPeer::header(1, 100) + "[3,\"x\""},
        {"between fragments", "\x01\x03[3,"},
    };
    for (const auto &c : cases) {
        connect();
        size_t before = logLines();
        peer.send(c.bytes);
        peer.drop();
        EXPECT_TRUE(waitForLogFrom(before, "LWS_CALLBACK_CLOSED", 5s)) << c.state << "\n" << logText();
        TearDown();
    }
}
