// One request at a time through the gateway's request handling, its answers
// read from the other end of a socket pair: no listening, no client loop.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "ModbusController.h"
#include "TestStation.h"

using namespace RegisterMap;

namespace {

// Upper bound for the currents in the table below: 16 is accepted and 17 refused.
constexpr int kMaximumCurrent = 16;

// The controller answers on sockets[0] and the test reads from sockets[1]. Requests are passed in
// directly as byte vectors, so just the replies cross the pair.
class RequestHandling : public testing::Test {
protected:
    FakeBus bus;
    ModbusController modbus{bus, ModbusEndpoint{"127.0.0.1", 0}};
    int sockets[2] = {-1, -1};

    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
        // Keeps a request that gets no reply from blocking the test for good.
        timeval timeout{2, 0};
        setsockopt(sockets[1], SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        modbus.setClientSocket(sockets[0]);
        modbus.setMaximumCurrent(kMaximumCurrent);
        restoreSettings();
    }

    void TearDown() override
    {
        close(sockets[0]);
        close(sockets[1]);
    }

    // Puts the three settings at 10, 40 and 12, each a valid value. The bus is cleared last, so
    // that nothing from the setup counts as forwarded.
    void restoreSettings()
    {
        modbus.setFailsafeCurrent(10);
        modbus.setFailsafeTimeout(40);
        modbus.setRegbridgeCurrent(12);
        bus.clear();
    }

    // Handles the frame and answers the reply's function code and, for an
    // exception, its code (0 otherwise).
    std::pair<int, int> handle(const std::vector<uint8_t> &frame)
    {
        modbus.handleRequest(frame.data(), static_cast<int>(frame.size()));
        uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
        ssize_t length = recv(sockets[1], reply, sizeof reply, 0);
        // 9 bytes is the length of an exception reply, the shortest one expected. A timeout (-1)
        // or a closed socket (0) ends here too, and the -1 pair matches no expected function code.
        if (length < 9)
            return {-1, -1};
        // The top bit of the function code marks an exception; masking it off gives back the code
        // of the request.
        bool exception = reply[7] & 0x80;
        return {reply[7] & 0x7f, exception ? reply[8] : 0};
    }

    std::vector<uint16_t> settings()
    {
        return {modbus.holdingRegister(FAILSAFE_CURRENT), modbus.holdingRegister(FAILSAFE_TIMEOUT),
                modbus.holdingRegister(REGBRIDGE_CURRENT)};
    }
};

void append(std::vector<uint8_t> &bytes, const std::vector<uint8_t> &more)
{
    for (uint8_t byte : more)
        bytes.push_back(byte);
}

// MBAP header with the right length, the function code and the PDU's bytes.
std::vector<uint8_t> frame(uint8_t function, const std::vector<uint8_t> &pdu)
{
    // The length counts the unit id and the function code as well: a single write has 4 more
    // bytes, so it says 6.
    uint16_t length = static_cast<uint16_t>(pdu.size() + 2);
    std::vector<uint8_t> bytes = {0x00, 0x07, 0x00, 0x00, static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length & 0xff), 0xff, function};
    append(bytes, pdu);
    return bytes;
}

std::vector<uint8_t> words(std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> bytes;
    for (uint16_t value : values) {
        bytes.push_back(value >> 8);
        bytes.push_back(value & 0xff);
    }
    return bytes;
}

std::vector<uint8_t> single(uint16_t address, uint16_t value)
{
    return frame(6, words({address, value}));
}

// After address and quantity comes one byte with the size of the data: {8, 0, 30} gives quantity
// 3, byte count 6 and six data bytes.
std::vector<uint8_t> multiple(uint16_t address, std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> pdu = words({address, static_cast<uint16_t>(values.size())});
    pdu.push_back(static_cast<uint8_t>(2 * values.size()));
    append(pdu, words(values));
    return frame(16, pdu);
}

// In the finished frame the read range takes bytes 8 to 11, the write address 12 and 13, the write
// quantity 14 and 15, and the byte count 16.
std::vector<uint8_t> combined(uint16_t readAddress, uint16_t readQuantity, uint16_t writeAddress,
                              std::initializer_list<uint16_t> values)
{
    std::vector<uint8_t> pdu = words({readAddress, readQuantity, writeAddress, static_cast<uint16_t>(values.size())});
    pdu.push_back(static_cast<uint8_t>(2 * values.size()));
    append(pdu, words(values));
    return frame(23, pdu);
}

// Works on its own copy and recomputes nothing, so the length and byte count still describe the
// frame as it was built. This is how a quantity gets to contradict its data.
std::vector<uint8_t> withBytes(std::vector<uint8_t> frame, std::initializer_list<std::pair<size_t, uint8_t>> changes)
{
    for (const auto &change : changes)
        frame[change.first] = change.second;
    return frame;
}

}  // namespace

TEST_F(RequestHandling, OnlyValidWritesAnsweredWithoutAnExceptionAreForwarded)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> request;
        int exception;
        std::vector<std::string> forwarded;
    };
    const int bad = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
    const int outside = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
    // Currents of 0, 6 and the maximum pass, while 5 and 17 do not; 65535 has to be refused as a
    // large number, not taken for -1. A timeout starts at 1. In a range, one bad setting refuses
    // the good ones too: {8, 0, 0} from 2000 is a valid current with a timeout of 0. Registers
    // that are not settings take any of the values tried here.
    const Case cases[] = {
        {"current 16, the maximum", single(2000, 16), 0, {setting("failsafeCurrent", 16)}},
        {"current 0", single(5004, 0), 0, {setting("regbridgeCurrent", 0)}},
        {"current 6", single(5004, 6), 0, {setting("regbridgeCurrent", 6)}},
        {"current 5", single(2000, 5), bad, {}},
        {"current above the maximum", single(2000, 17), bad, {}},
        {"current 65535", single(5004, 65535), bad, {}},
        {"timeout 1 s", single(2002, 1), 0, {setting("failsafeTimeout", 1)}},
        {"timeout 0", single(2002, 0), bad, {}},
        {"not a setting", single(2001, 0), 0, {}},
        {"beyond the holding registers", single(6001, 1), outside, {}},
        {"both settings of a range", multiple(2000, {8, 0, 30}), 0,
         {setting("failsafeCurrent", 8), setting("failsafeTimeout", 30)}},
        {"one bad value refuses the range", multiple(2000, {8, 0, 0}), bad, {}},
        {"a bad current among ten", multiple(5000, {0, 0, 0, 0, 65535, 0, 0, 0, 0, 0}), bad, {}},
        // Quantity 3 from 2000 with a byte count of 5.
        {"byte count not twice the quantity",
         frame(16, {0x07, 0xd0, 0x00, 0x03, 0x05, 0x00, 0x08, 0x00, 0x00, 0x00}), bad, {}},
        {"quantity 0", frame(16, {0x07, 0xd0, 0x00, 0x00, 0x00}), bad, {}},
        {"range beyond the holding registers", multiple(6000, {1, 1}), outside, {}},
        {"combined write of a setting", combined(0, 1, 5004, {14}), 0, {setting("regbridgeCurrent", 14)}},
        {"combined write of a bad setting", combined(0, 1, 2001, {0, 0}), bad, {}},
        {"combined write quantity 0xffff", withBytes(combined(0, 1, 5004, {16}), {{14, 0xff}, {15, 0xff}}), bad, {}},
        {"combined read quantity 0", combined(0, 0, 5004, {16}), bad, {}},
        {"combined read beyond the registers", combined(6000, 2, 5004, {16}), outside, {}},
        {"a read", frame(3, words({2000, 3})), 0, {}},
    };
    for (const Case &c : cases) {
        // An accepted write changes the registers, so each case needs the starting values again.
        restoreSettings();
        auto [function, exception] = handle(c.request);
        EXPECT_EQ(function, c.request[7]) << c.what;
        EXPECT_EQ(exception, c.exception) << c.what;
        EXPECT_EQ(bus.frames(), c.forwarded) << c.what;
        // The bus alone would not reveal a value stored before the request was refused, hence the
        // look at the registers.
        if (c.exception != 0) {
            EXPECT_EQ(settings(), (std::vector<uint16_t>{10, 40, 12})) << c.what << ": nothing written";
        }
    }
}

TEST_F(RequestHandling, TheBoundFollowsTheStationsMaximumCurrent)
{
    // 20 is above the fixture's 16 and refused, then accepted once the maximum is 32. The bus is
    // not cleared in between, so the single frame also shows that the refused write sent nothing.
    EXPECT_EQ(handle(single(5004, 20)).second, MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    modbus.setMaximumCurrent(32);
    EXPECT_EQ(handle(single(5004, 20)).second, 0);
    EXPECT_EQ(bus.frames(), std::vector<std::string>{setting("regbridgeCurrent", 20)});
}
