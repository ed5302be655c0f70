/*
 * Runs the gateway's server in a thread and talks to it over real TCP connections, through
 * libmodbus for regular requests and through plain sockets for broken ones. A test first calls
 * serve() with the number of clients it will connect, then sends requests and checks three places:
 * the answer, the registers and the frames that reached the fake bus. Settings travel from client
 * to register to bus, and reach the station's own data only when the bus echoes them. Since the
 * server runs concurrently, the checks poll with a deadline instead of expecting an immediate
 * effect.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "RegisterMap.h"
#include "TestStation.h"

using namespace std::chrono;
using namespace RegisterMap;

namespace {

// The server on a free loopback port, serving a given number of clients
// in a thread of the test.
class ModbusServerTest : public testing::Test {
protected:
    FixtureDatabases databases;  // fail-safe current 10, timeout 40, regbridgeCurrent 25
    // Built on the databases, so it has to be declared after them: members are constructed in this
    // order and destroyed in reverse.
    TestStation test{databases};
    int listenSocket = -1;
    int port = 0;
    std::thread server;

    void SetUp() override
    {
        listenSocket = test.modbus().listenForClients();
        ASSERT_GE(listenSocket, 0);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Asks the kernel which port it assigned; sin_port comes back in network byte order.
        getsockname(listenSocket, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        // Drops whatever the start put on the bus, so that a test counts only the frames it
        // caused.
        test.bus->clear();
    }

    void TearDown() override
    {
        // A test that failed early leaves the server waiting for a client.
        shutdown(listenSocket, SHUT_RDWR);
        if (server.joinable())
            server.join();
        // Closed only after the join, because the server thread uses this descriptor until it
        // ends.
        close(listenSocket);
    }

    // Call this once per test: assigning to a thread that is still joinable terminates the
    // program. The thread ends after the given number of clients, so the count has to match the
    // connections the test makes.
    void serve(int clients)
    {
        server = std::thread([this, clients] {
            for (int served = 0; served < clients; ++served)
                test.modbus().serveNextClient(listenSocket);
        });
    }

    // Success only means that the kernel completed the connection; the server may not have
    // accepted it yet. The caller releases the result with closeClient().
    modbus_t *connectClient()
    {
        modbus_t *client = modbus_new_tcp("127.0.0.1", port);
        EXPECT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        return client;
    }

    // For byte sequences that libmodbus would not send. The receive timeout turns a missing answer
    // into a failed check instead of a test that hangs.
    int rawClient()
    {
        int descriptor = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        timeval timeout{5, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return descriptor;
    }

    bool waitUntil(const std::function<bool()> &condition)
    {
        auto deadline = steady_clock::now() + seconds(5);
        while (!condition()) {
            if (steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }

    // The frames a client write caused, once the server has forwarded them.
    std::vector<std::string> forwardedFrames(size_t expected)
    {
        // The result is ignored on purpose: if too few frames arrive in time, the caller's
        // comparison fails and shows them.
        waitUntil([&] { return test.bus->frames().size() >= expected; });
        // Gives surplus frames time to show up. With 0 expected the wait above returns at once,
        // and this pause is all that could reveal an unwanted frame.
        std::this_thread::sleep_for(milliseconds(20));
        auto frames = test.bus->frames();
        test.bus->clear();
        return frames;
    }
};

void closeClient(modbus_t *client)
{
    modbus_close(client);
    modbus_free(client);
}

}

TEST_F(ModbusServerTest, ReadsInsideTheMapAndExceptionsOutside)
{
    serve(1);
    modbus_t *client = connectClient();
    uint16_t registers[125];
    // The last block that fits: 1389 + 125 - 1 = 1513 is the highest input register, and 125 is
    // the most a single Modbus read may ask for.
    EXPECT_EQ(modbus_read_input_registers(client, 1389, 125, registers), 125);
    EXPECT_EQ(modbus_read_input_registers(client, CONNECTOR_STATUS, 1, registers), 1);
    EXPECT_EQ(registers[0], 1);
    EXPECT_EQ(modbus_read_registers(client, FAILSAFE_CURRENT, 3, registers), 3);
    EXPECT_EQ(registers[0], 10);
    EXPECT_EQ(registers[2], 40);

    // Starts on the last register but runs one past it, which refuses the whole read.
    EXPECT_EQ(modbus_read_input_registers(client, 1513, 2, registers), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_read_registers(client, 6001, 1, registers), -1);
    EXPECT_EQ(errno, EMBXILADD);
    uint8_t bits[8];
    EXPECT_EQ(modbus_read_bits(client, 0, 1, bits), -1);
    EXPECT_EQ(errno, EMBXILADD);
    closeClient(client);
}

TEST_F(ModbusServerTest, SettingsWrittenAreForwardedButAppliedOnlyOnTheEcho)
{
    serve(1);
    modbus_t *client = connectClient();
    ASSERT_EQ(modbus_write_register(client, FAILSAFE_CURRENT, 16), 1);
    EXPECT_EQ(forwardedFrames(1), std::vector<std::string>{setting("failsafeCurrent", 16)});
    // The register shows the new value at once, while the station keeps 10 until the echo at the
    // end of the test.
    EXPECT_EQ(test.modbus().holdingRegister(FAILSAFE_CURRENT), 16);
    EXPECT_EQ(test.station->chargePointData().failsafeCurrent, 10);

    // Covers 2000 to 2002. The middle register is not a setting, so three words give two frames.
    const uint16_t three[] = {6, 0, 30};
    ASSERT_EQ(modbus_write_registers(client, FAILSAFE_CURRENT, 3, three), 3);
    EXPECT_EQ(forwardedFrames(2),
              (std::vector<std::string>{setting("failsafeCurrent", 6), setting("failsafeTimeout", 30)}));

    // Index 4 lands on 5004, the one setting between 5000 and 5009.
    const uint16_t ten[] = {0, 0, 0, 0, 12, 0, 0, 0, 0, 0};
    ASSERT_EQ(modbus_write_registers(client, 5000, 10, ten), 10);
    EXPECT_EQ(forwardedFrames(1), std::vector<std::string>{setting("regbridgeCurrent", 12)});

    uint16_t read[2];
    const uint16_t written[] = {1, 45};
    // Writes 2001 and 2002 and reads from 2000 in one request; the 6 read back is left from the
    // range write above.
    ASSERT_EQ(modbus_write_and_read_registers(client, 2001, 2, written, FAILSAFE_CURRENT, 2, read), 2);
    EXPECT_EQ(read[0], 6);
    EXPECT_EQ(forwardedFrames(1), std::vector<std::string>{setting("failsafeTimeout", 45)});

    ASSERT_EQ(modbus_write_register(client, ALIVE_WORD, 1), 1);
    ASSERT_EQ(modbus_write_register(client, 2001, 1), 1);
    EXPECT_TRUE(forwardedFrames(0).empty());

    test.receive(setting("failsafeCurrent", 16));
    EXPECT_EQ(test.station->chargePointData().failsafeCurrent, 16);
    closeClient(client);
}

TEST_F(ModbusServerTest, SilentConnectedClientRestartsTheGateway)
{
    serve(1);
    modbus_t *client = connectClient();
    // Without this wait the checks below could run before the server has accepted the client.
    ASSERT_TRUE(waitUntil([this] { return test.modbus().clientConnected(); }));
    test.receive(setting("regbridgeCurrent", 10));  // already at the fail-safe current
    test.modbus().setAliveWord(1);
    for (int check = 0; check < 3; ++check)
        test.station->checkFailsafe();
    EXPECT_TRUE(test.bus->frames().empty());
    // Three checks, yet exactly one restart command is recorded.
    EXPECT_EQ(test.runner->commands, (std::vector<std::vector<std::string>>{{"systemctl", "restart", "regbridge"}}));
    closeClient(client);
    EXPECT_TRUE(waitUntil([this] { return !test.modbus().clientConnected(); }));
}

TEST_F(ModbusServerTest, ClientWaitingInTheBacklogIsServedNext)
{
    serve(2);
    modbus_t *first = connectClient();
    modbus_t *second = connectClient();  // accepted by the kernel, not yet by the server
    uint16_t value;
    ASSERT_EQ(modbus_read_input_registers(first, CONNECTOR_STATUS, 1, &value), 1);
    // The second client blocks in its read below, so the first has to leave from another thread.
    // Only then does the server turn to the waiting connection.
    std::thread leave([first] {
        std::this_thread::sleep_for(milliseconds(100));
        closeClient(first);
    });
    modbus_set_response_timeout(second, 5, 0);
    EXPECT_EQ(modbus_read_input_registers(second, CONNECTOR_STATUS, 1, &value), 1) << modbus_strerror(errno);
    leave.join();
    closeClient(second);
}

TEST_F(ModbusServerTest, MalformedFramesGetAnExceptionOrAClosedConnection)
{
    // Three broken clients and a regular one, served in the order they connect.
    serve(4);
    uint8_t answer[64];

    // An unknown function code: exception 01.
    int unknown = rawClient();
    const uint8_t unknownFunction[] = {0, 1, 0, 0, 0, 2, 0xff, 0x55};
    ASSERT_EQ(send(unknown, unknownFunction, sizeof unknownFunction, 0), 8);
    // An exception reply is 9 bytes: 7 of header, the function code with its top bit set (0x55 |
    // 0x80 = 0xd5) and the exception code.
    ASSERT_EQ(recv(unknown, answer, sizeof answer, 0), 9);
    EXPECT_EQ(answer[7], 0xd5);
    EXPECT_EQ(answer[8], 1);
    close(unknown);

    // A truncated header: the server gives up on the client.
    int truncated = rawClient();
    const uint8_t header[] = {0, 1, 0};
    ASSERT_EQ(send(truncated, header, sizeof header, 0), 3);
    // 0 means that the server closed the connection; running into the receive timeout would give
    // -1.
    EXPECT_EQ(recv(truncated, answer, sizeof answer, 0), 0);
    close(truncated);

    // Gone in the middle of a write: nothing written, nothing forwarded.
    int leaving = rawClient();
    // A write to 2000 (0x07d0) that stops before its value: 10 of the 12 bytes.
    const uint8_t partialWrite[] = {0, 2, 0, 0, 0, 6, 0xff, 6, 0x07, 0xd0};
    ASSERT_EQ(send(leaving, partialWrite, sizeof partialWrite, 0), 10);
    close(leaving);

    // Its answer comes only after the server has finished with the client before, so the checks
    // below cannot run too early.
    modbus_t *next = connectClient();
    uint16_t value;
    EXPECT_EQ(modbus_read_registers(next, FAILSAFE_CURRENT, 1, &value), 1);
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(test.bus->frames().empty());
    closeClient(next);
}
