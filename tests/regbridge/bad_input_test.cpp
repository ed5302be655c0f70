// Malformed bus messages and Modbus frames: registers keep their values, the
// gateway keeps running and serves the next client.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gateway_station.h"

using namespace gateway;

namespace {

const std::vector<fixtures::Override> kQuietWatchdog = {chargePoint("failsafeTimeout", "600")};

// Everything but the clock and the session duration, which change by themselves.
std::vector<uint16_t> steadyInputs(ModbusClient &client)
{
    std::vector<uint16_t> all;
    for (int first = 0; first < 1514; first += 125) {
        auto block = client.inputs(first, std::min(125, 1514 - first));
        all.insert(all.end(), block.begin(), block.end());
    }
    if (all.size() == 1514u) {
        for (int address : {290, 291, 294, 295, 1508, 1509})
            all[address] = 0;
    }
    return all;
}

// Frames reach the gateway in order: once the marker shows in register 1102,
// every frame sent before it has been handled.
void waitUntilHandled(GatewayStation &station, ModbusClient &client, uint16_t marker)
{
    station.agent.sendTo("REGBRIDGE", setting("minCurrent", marker));
    ASSERT_EQ(waitForInputs(client, 1102, {marker}), std::vector<uint16_t>{marker});
}

// The registers whose values differ, as "address: before -> after" lines.
std::string differences(const std::vector<uint16_t> &before, const std::vector<uint16_t> &after)
{
    std::string text;
    for (size_t address = 0; address < std::min(before.size(), after.size()); ++address) {
        if (before[address] != after[address])
            text += "register " + std::to_string(address) + ": " + std::to_string(before[address]) + " -> " +
                    std::to_string(after[address]) + "\n";
    }
    return text;
}

int rawClient()
{
    int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(502);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(descriptor);
        return -1;
    }
    timeval timeout{5, 0};
    setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return descriptor;
}

// Sends the bytes; answers what came back before the server closed or went quiet.
std::vector<uint8_t> exchange(const std::vector<uint8_t> &bytes, bool closeAfterSending = false)
{
    int descriptor = rawClient();
    EXPECT_GE(descriptor, 0);
    std::vector<uint8_t> answer;
    if (descriptor < 0)
        return answer;
    EXPECT_EQ(send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    if (!closeAfterSending) {
        uint8_t buffer[300];
        ssize_t length = recv(descriptor, buffer, sizeof buffer, 0);
        if (length > 0)
            answer.assign(buffer, buffer + length);
    }
    close(descriptor);
    return answer;
}

}  // namespace

TEST(BadInput, MalformedBusMessagesChangeNothing)
{
    GatewayStation station({kQuietWatchdog});
    ModbusClient client;
    // The agent's answer to the status request may still be on its way in:
    // the registers before are those after it.
    waitUntilHandled(station, client, 8);
    std::vector<uint16_t> before = steadyInputs(client);
    ASSERT_EQ(before.size(), 1514u);
    const char *const frames[] = {
        "", "not json", "{\"type\":", "\xff\xfe\xfd", "[]", "null", R"({"type":5})", R"({"data":{"value":1}})",
        R"({"type":"NoSuchMessage","data":{"value":1}})",
        R"({"type":"StatusNotification","status":"Charging"})",
        R"({"type":"StatusNotification","status":"Occupied","vendorErrorCode":"x"})",
        R"({"type":"MeterValues","meterValue":"none"})",
        R"({"type":"MeterValues","meterValue":[{"sampledValue":[
            {"measurand":"Current.Import","phase":"L1","value":"20"},{"measurand":"Voltage","phase":"L1"}]}]})",
        R"({"type":"ChargeSessionStatus","status":"Started","startTime":"soon","initialEnergy":0,"lastEnergy":1})",
        R"({"type":"ChargeStationStatusNotification","status":"FactoryReset"})",
        R"({"type":"ChargeStationStatusNotification"})",
        R"({"type":"pilotState","data":{"value":"3"}})",
        R"({"type":"maximumCurrent","data":{"value":1e40}})",
        R"({"type":"serialNumber","data":{"value":["A"]}})",
        R"({"type":"currentOfferedEv","data":{"value":{"reason":2}}})",
        R"({"type":"failsafeTimeout","data":{}})",
        R"({"type":"regbridgeCurrent"})",
    };
    for (const char *frame : frames)
        station.agent.sendTo("REGBRIDGE", frame);
    waitUntilHandled(station, client, 9);
    auto after = steadyInputs(client);
    ASSERT_EQ(after.size(), 1514u);
    after[1102] = before[1102];
    EXPECT_EQ(after, before) << differences(before, after);
    EXPECT_EQ(client.holdings(2000, 3), (std::vector<uint16_t>{16, 0, 600}));
    EXPECT_EQ(client.holdings(5004, 1), std::vector<uint16_t>{32});
    EXPECT_TRUE(station.program.running());
    EXPECT_TRUE(station.waitForLog("dropped", 1s));
}

TEST(BadInput, MalformedModbusFramesAndTheNextClientIsServed)
{
    GatewayStation station({kQuietWatchdog});
    size_t from = station.agent.frameCount();

    // An unknown function code: exception 01 (illegal function).
    auto unknown = exchange({0, 1, 0, 0, 0, 2, 0xff, 0x55});
    ASSERT_EQ(unknown.size(), 9u);
    EXPECT_EQ(unknown[7], 0xd5);
    EXPECT_EQ(unknown[8], 0x01);

    // A read of input registers 1500 to 1524: exception 02.
    auto beyond = exchange({0, 2, 0, 0, 0, 6, 0xff, 0x04, 0x05, 0xdc, 0x00, 0x19});
    ASSERT_EQ(beyond.size(), 9u);
    EXPECT_EQ(beyond[7], 0x84);
    EXPECT_EQ(beyond[8], 0x02);

    // A header cut short, and a write whose client leaves in the middle: the
    // connection is closed without an answer.
    EXPECT_TRUE(exchange({0, 3, 0}).empty());
    exchange({0, 4, 0, 0, 0, 6, 0xff, 0x06, 0x07, 0xd0}, true);
    // A write of one register whose MBAP length is wrong: answered, as libmodbus
    // reads the length from the function.
    auto wrongLength = exchange({0, 5, 0, 0, 0, 42, 0xff, 0x06, 0x07, 0xd1, 0x00, 0x05});
    EXPECT_EQ(wrongLength.size(), 12u);

    // Writes refused with exception 03 forward nothing: a write-multiple to
    // 2000 whose byte count (5) is not twice its quantity (3), and function 23
    // writing 5004 with a quantity of 0xffff.
    auto byteCount = exchange({0, 6, 0, 0, 0, 12, 0xff, 0x10, 0x07, 0xd0, 0x00, 0x03, 0x05, 0, 8, 0, 0, 0});
    ASSERT_EQ(byteCount.size(), 9u);
    EXPECT_EQ(byteCount[7], 0x90);
    EXPECT_EQ(byteCount[8], 0x03);
    auto quantity = exchange({0, 7, 0, 0, 0, 13, 0xff, 0x17, 0, 0, 0, 1, 0x13, 0x8c, 0xff, 0xff, 2, 0, 16});
    ASSERT_EQ(quantity.size(), 9u);
    EXPECT_EQ(quantity[7], 0x97);
    EXPECT_EQ(quantity[8], 0x03);

    ModbusClient next;
    EXPECT_EQ(next.holdings(2000, 2), (std::vector<uint16_t>{16, 5}));
    EXPECT_TRUE(station.settingsSentAfter(from, 0, 0ms).empty()) << "a refused or cut-off write was forwarded";
    EXPECT_TRUE(station.program.running());
}
