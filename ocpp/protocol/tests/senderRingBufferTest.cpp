#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "link/messageSender.h"
#include "link/senderRingBuffer.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

namespace {

std::string take(uint8_t *connector = nullptr)
{
    char text[OUTGOING_FRAME_MAX + 1];
    uint8_t id = 0;
    int taken = takeSenderRecord(text, sizeof text, &id);
    if (connector)
        *connector = id;
    return taken ? std::string(text) : std::string("<none>");
}

class SenderRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        initializeSenderRingBuffer();
    }
};

}  // namespace

TEST_F(SenderRing, RecordLayoutIsReadyConnectorLengthText)
{
    ASSERT_EQ(enqueueOutgoingMessage("[2,\"x\"]", 3), 0);
    const uint8_t *bytes = senderRingBuffer.storage;
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes + 4), 7), "[2,\"x\"]");
    EXPECT_EQ(senderRingBuffer.used, 11);

    std::string longer(300, 'a');
    initializeSenderRingBuffer();
    enqueueOutgoingMessage(longer.c_str(), 1);
    EXPECT_EQ(bytes[2], 300 & 0xff);
    EXPECT_EQ(bytes[3], 300 >> 8);
}

TEST_F(SenderRing, RecordWrapsAroundTheEndIntact)
{
    senderRingBuffer.writeIndex = senderRingBuffer.readIndex = 29998;
    ASSERT_EQ(enqueueOutgoingMessage("wrapped frame", 1), 0);
    // The length bytes sit at 0 and 1 after the wrap, the text from 2 on.
    EXPECT_EQ(senderRingBuffer.storage[0], 13);
    EXPECT_EQ(senderRingBuffer.storage[2], 'w');
    uint8_t connector = 0;
    EXPECT_EQ(take(&connector), "wrapped frame");
    EXPECT_EQ(connector, 1);
    EXPECT_EQ(senderRingBuffer.used, 0);
    for (int i = 0; i < SENDER_RING_SIZE; i++)
        ASSERT_EQ(senderRingBuffer.storage[i], 0) << i;
}

TEST_F(SenderRing, FramesLeaveInOrderAndOnlyWhenComplete)
{
    EXPECT_EQ(take(), "<none>");
    enqueueOutgoingMessage("first", 1);
    enqueueOutgoingMessage("second", 2);
    // A record still being written is not taken, and nothing of it is consumed.
    senderRingBuffer.storage[senderRingBuffer.readIndex] = 0;
    EXPECT_EQ(take(), "<none>");
    EXPECT_EQ(senderRingBuffer.used, 2 * 4 + 11);
    senderRingBuffer.storage[senderRingBuffer.readIndex] = 1;
    EXPECT_EQ(take(), "first");
    EXPECT_EQ(take(), "second");
    EXPECT_EQ(take(), "<none>");
}

TEST_F(SenderRing, OneLengthLimitAndAFullRing)
{
    std::string largest(OUTGOING_FRAME_MAX, 'a');
    EXPECT_EQ(enqueueOutgoingMessage(largest.c_str(), 1), 0);
    EXPECT_EQ(enqueueOutgoingMessage((largest + "a").c_str(), 1), -1);
    EXPECT_EQ(take(), largest);

    // With 29000 bytes in use, 996 bytes of text and 4 of header fit exactly.
    initializeSenderRingBuffer();
    for (size_t text : {9666, 9666, 9656})
        ASSERT_EQ(enqueueOutgoingMessage(std::string(text, 'f').c_str(), 1), 0);
    ASSERT_EQ(senderRingBuffer.used, 29000);
    EXPECT_EQ(enqueueOutgoingMessage(std::string(997, 'x').c_str(), 1), -1);
    EXPECT_EQ(enqueueOutgoingMessage(std::string(996, 'y').c_str(), 1), 0);
    EXPECT_EQ(senderRingBuffer.used, SENDER_RING_SIZE);
}

TEST_F(SenderRing, InitializeForgetsWaitingFrames)
{
    enqueueOutgoingMessage("stale", 1);
    initializeSenderRingBuffer();
    EXPECT_EQ(take(), "<none>");
}

TEST_F(SenderRing, DrainTakesEverythingInOrder)
{
    enqueueOutgoingMessage("a", 1);
    enqueueOutgoingMessage("b", 4);
    std::vector<OutgoingFrame> frames = drainSenderRing();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, "a");
    EXPECT_EQ(frames[1].text, "b");
    EXPECT_EQ(frames[1].connectorId, 4);
    EXPECT_EQ(take(), "<none>");
}

TEST_F(SenderRing, SenderWaitsForTheLinkThePingAndTheSlot)
{
    enqueueOutgoingMessage("waiting", 1);
    struct Case {
        int established, ping, idle, pending;
    } blocked[] = {{0, 0, 1, 0}, {1, 1, 1, 0}, {1, 0, 0, 0}, {1, 0, 1, 1}};
    for (const Case &c : blocked) {
        webSocketLinkState.ws_established = c.established;
        webSocketLinkState.pingRequest = c.ping;
        webSocketLinkState.writeableIdle = c.idle;
        webSocketLinkState.sendPending = c.pending;
        EXPECT_EQ(messageSenderPass(), 0);
    }
    EXPECT_EQ(senderRingBuffer.used, 4 + 7);
}

TEST_F(SenderRing, QueuingWakesTheWaitingSender)
{
    std::future<void> woken = std::async(std::launch::async, waitForSenderRecord);
    ASSERT_EQ(woken.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    enqueueOutgoingMessage("wake", 1);
    ASSERT_EQ(woken.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(take(), "wake");
    enqueueOutgoingMessage("already waiting", 1);
    waitForSenderRecord();  // returns at once
    EXPECT_EQ(take(), "already waiting");
}
