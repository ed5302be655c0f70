/*
 * Runs a BusConnection against a real ROUTER socket over ipc. A server thread calls busServeOnce
 * until stop is set; texts from the router pass through keepText into received, while texts from
 * busSendText are read back with routerReceive. Tests that send from the router let the dealer
 * speak first, since a ROUTER can address only a peer whose identity it knows. Serving has to stop
 * before a test reads received directly or changes the connection's settings.
 */
#include "busConnection.h"
#include "busText.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zmq.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex receivedLock;
std::vector<std::string> received;  // guarded by receivedLock

void keepText(const char *text)
{
    std::lock_guard<std::mutex> guard(receivedLock);
    received.emplace_back(text);
}

size_t receivedCount()
{
    std::lock_guard<std::mutex> guard(receivedLock);
    return received.size();
}

class BusConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        endpoint = "ipc:///tmp/ocpp-bus-test-" + std::to_string(getpid()) + ".ipc";
        context = zmq_ctx_new();
        router = zmq_socket(context, ZMQ_ROUTER);
        // A lost frame then fails the test after 5 s instead of blocking it for good.
        int timeout = 5000;
        zmq_setsockopt(router, ZMQ_RCVTIMEO, &timeout, sizeof timeout);
        ASSERT_EQ(zmq_bind(router, endpoint.c_str()), 0);
        ASSERT_EQ(busConnectDealer(connection, "test dealer", "OCPP1.6", endpoint.c_str()), 0);
        received.clear();
        startServer();
    }

    void startServer()
    {
        stop = false;
        // The 20 ms limit lets the loop see stop even when no traffic arrives.
        server = std::thread([this] {
            while (!stop)
                busServeOnce(connection, keepText, 20);
        });
    }

    // Waits until count texts reached the handler (at most 5 s), then stops serving.
    void stopServerAfter(size_t count)
    {
        for (int i = 0; i < 250 && receivedCount() < count; i++)
            usleep(20000);
        stop = true;
        server.join();
        // TearDown joins server again, and joining an already joined thread throws, so it gets a
        // fresh one that does nothing.
        server = std::thread([] {});
    }

    void TearDown() override
    {
        stop = true;
        server.join();
        // The server is joined by now, so no other thread uses the dealer socket closed below.
        // zmq_ctx_term would wait for router if it were still open.
        zmq_close(router);
        zmq_ctx_term(context);
        zmq_close(connection.socket);
        close(connection.wakeFd);
        unlink(endpoint.c_str() + strlen("ipc://"));
    }

    // One message from the dealer: identity frame, then the text.
    std::string routerReceive()
    {
        char identity[64];
        int identityLength = zmq_recv(router, identity, sizeof identity, 0);
        EXPECT_EQ(std::string(identity, identityLength > 0 ? identityLength : 0), "OCPP1.6");
        std::vector<char> body(70000);
        int length = zmq_recv(router, body.data(), body.size(), 0);
        return length < 0 ? std::string() : std::string(body.data(), length);
    }

    std::string endpoint;
    void *context = nullptr;
    void *router = nullptr;
    BusConnection connection;
    std::atomic<bool> stop{false};
    std::thread server;
};

TEST_F(BusConnectionTest, FramesFromManyThreadsArriveWhole)
{
    const int perThread = 200;
    std::vector<std::thread> senders;
    // 4 * 200 = 800 frames stay below BUS_OUTGOING_LIMIT (1000), so none is refused even if the
    // server falls behind.
    for (int t = 0; t < 4; t++) {
        senders.emplace_back([this, t] {
            for (int i = 0; i < perThread; i++) {
                std::string text = "{\"type\":\"t" + std::to_string(t) + "\",\"n\":" + std::to_string(i) + "}";
                busSendText(connection, text.c_str());
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    std::set<std::string> seen;
    for (int i = 0; i < 4 * perThread; i++)
        seen.insert(routerReceive());
    EXPECT_EQ(seen.size(), 4u * perThread);
    EXPECT_EQ(seen.count("{\"type\":\"t3\",\"n\":199}"), 1u);
}

TEST_F(BusConnectionTest, LongFrameReachesTheHandlerCut)
{
    busSendText(connection, "hello");  // the router learns the dealer's identity
    ASSERT_EQ(routerReceive(), "hello");
    std::string longText(3000, 'a');
    // The ROUTER uses the first frame to pick the peer and strips it, so the dealer receives just
    // the text.
    zmq_send(router, "OCPP1.6", 7, ZMQ_SNDMORE);
    zmq_send(router, longText.data(), longText.size(), 0);
    zmq_send(router, "OCPP1.6", 7, ZMQ_SNDMORE);
    zmq_send(router, "{}", 2, 0);
    stopServerAfter(2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::string(BUS_TEXT_MAX, 'a'));
    EXPECT_EQ(received[1], "{}");
}

TEST_F(BusConnectionTest, WholeFramesWhenAsked)
{
    // The serving thread reads wholeFrameLimit without a lock, so it has to stop first.
    stop = true;
    server.join();
    connection.wholeFrameLimit = 5000;
    startServer();
    busSendText(connection, "hello");
    ASSERT_EQ(routerReceive(), "hello");
    // 4000 is beyond BUS_TEXT_MAX but within the limit of 5000, 6000 is over it, and the 2 shows
    // that receiving goes on after a drop.
    for (size_t size : {4000, 6000, 2}) {
        std::string text(size, 'b');
        zmq_send(router, "OCPP1.6", 7, ZMQ_SNDMORE);
        zmq_send(router, text.data(), text.size(), 0);
    }
    stopServerAfter(2);
    // The frame over the limit is dropped, not cut into a broken text.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::string(4000, 'b'));
    EXPECT_EQ(received[1], "bb");
}

}  // namespace
