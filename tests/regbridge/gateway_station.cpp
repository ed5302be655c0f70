#include "gateway_station.h"

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "station_files.h"

namespace gateway {

namespace {

// The first read happens before the deadline is looked at, so even a zero timeout yields one real
// reading. A failed request reads as an empty vector, which differs from a non-empty expectation
// and is therefore retried until the deadline.
std::vector<uint16_t> waitForRegisters(const std::function<std::vector<uint16_t>()> &read,
                                       const std::vector<uint16_t> &expected, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<uint16_t> last = read();
    while (last != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        last = read();
    }
    return last;
}

}  // namespace

ModbusClient::ModbusClient() : context_(modbus_new_tcp("127.0.0.1", 502))
{
    if (context_ == nullptr || modbus_connect(context_) != 0)
        throw std::runtime_error(std::string("cannot connect to the gateway: ") + modbus_strerror(errno));
}

ModbusClient::~ModbusClient()
{
    modbus_close(context_);
    modbus_free(context_);
}

std::vector<uint16_t> ModbusClient::inputs(int address, int count)
{
    std::vector<uint16_t> registers(count);
    if (modbus_read_input_registers(context_, address, count, registers.data()) != count)
        return {};
    return registers;
}

std::vector<uint16_t> ModbusClient::holdings(int address, int count)
{
    std::vector<uint16_t> registers(count);
    if (modbus_read_registers(context_, address, count, registers.data()) != count)
        return {};
    return registers;
}

bool ModbusClient::write(int address, uint16_t value)
{
    return modbus_write_register(context_, address, value) == 1;
}

bool ModbusClient::write(int address, const std::vector<uint16_t> &values)
{
    int count = static_cast<int>(values.size());
    // libmodbus answers the number of registers written, or -1 on failure, so only a complete
    // write counts as success.
    return modbus_write_registers(context_, address, count, values.data()) == count;
}

std::vector<uint16_t> textRegisters(const std::string &text, int length)
{
    std::vector<uint16_t> registers(text.begin(), text.end());
    // Resizing pads a short text with zeros and cuts a long one: 35 characters with length 30 lose
    // their last five.
    registers.resize(length, 0);
    return registers;
}

std::vector<uint16_t> pair(uint32_t value)
{
    // For example, 70000 is 0x11170 and becomes {1, 4464}.
    return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xffff)};
}

uint32_t timeOfDay(long epochSeconds)
{
    std::time_t time = epochSeconds;
    std::tm local{};
    localtime_r(&time, &local);
    // 14:05:09 becomes 140509, and 00:05:09 becomes 509 because leading zeros vanish. The result
    // depends on this process's time zone, so comparisons hold only if the gateway runs in the
    // same one.
    return local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
}

std::vector<uint16_t> waitForInputs(ModbusClient &client, int address, const std::vector<uint16_t> &expected,
                                    std::chrono::milliseconds timeout)
{
    int count = static_cast<int>(expected.size());
    return waitForRegisters([&] { return client.inputs(address, count); }, expected, timeout);
}

std::vector<uint16_t> waitForHoldings(ModbusClient &client, int address, const std::vector<uint16_t> &expected,
                                      std::chrono::milliseconds timeout)
{
    int count = static_cast<int>(expected.size());
    return waitForRegisters([&] { return client.holdings(address, count); }, expected, timeout);
}

// Both baselines must be taken before the program starts, or its own first log lines would be
// skipped. Members are initialised in the order the class declares them, so logFile_ has to stay
// declared ahead of firstLogLine_.
GatewayStation::GatewayStation(const Options &options)
    : logFile_(harness::todayLogFile(kLogPrefix)),
      firstLogLine_(harness::lineCount(logFile_)),
      firstRestarts_(recordedRestarts())
{
    // The fixtures come before both processes so that start values are read from them, and the
    // agent comes before the program so that the status request finds a peer.
    fixtures::writeAll(options.overrides);
    agent.start();
    std::string binary = harness::binaryPath("regbridge/regbridge");
    if (options.supervised)
        program.start({harness::sourcePath("station-sim/supervise"), "regbridge", "--", binary});
    else
        program.start({binary});
    if (!waitForLog("listening to modbus socket: 127\\.0\\.0\\.1:502", 10s))
        throw std::runtime_error("regbridge did not start listening: " + program.output());
    // Started once the agent has answered the status request; the gateway may
    // still be handling that answer (wait for its registers before relying on them).
    if (!agent.waitFor(standins::sentTo("REGBRIDGE", "StatusNotification"), 5s))
        throw std::runtime_error("regbridge did not ask for the station status");
}

GatewayStation::~GatewayStation()
{
    // The gateway stops first, so its agent is still there while it shuts down.
    program.stop();
    agent.stop();
}

std::optional<std::string> GatewayStation::waitForLog(const std::string &pattern, std::chrono::milliseconds timeout,
                                                      size_t fromLine)
{
    // The larger line number wins: with 120 lines at the start, the default 0 becomes 120 and
    // hides earlier runs in the same file, while 150 stays 150.
    return harness::waitForLine(logFile_, std::regex(pattern), timeout, std::max(fromLine, firstLogLine_));
}

size_t GatewayStation::logLines() const
{
    return harness::lineCount(logFile_);
}

std::optional<standins::Frame> GatewayStation::waitForSent(const std::string &type, std::chrono::milliseconds timeout,
                                                           size_t from)
{
    // Directions are named from the agent's side: what it received from REGBRIDGE is what the
    // gateway sent.
    return agent.waitFor(standins::receivedFrom("REGBRIDGE", type), timeout, from);
}

std::vector<std::string> GatewayStation::sentBodies(const std::string &type) const
{
    std::vector<std::string> bodies;
    auto sent = standins::receivedFrom("REGBRIDGE", type);
    for (const standins::Frame &frame : agent.frames()) {
        if (sent(frame))
            bodies.push_back(frame.body);
    }
    return bodies;
}

std::vector<std::string> GatewayStation::settingsSentAfter(size_t from, size_t expected,
                                                          std::chrono::milliseconds timeout)
{
    auto collect = [&] {
        std::vector<std::string> bodies;
        std::vector<standins::Frame> frames = agent.frames();
        for (size_t index = from; index < frames.size(); ++index) {
            const standins::Frame &frame = frames[index];
            std::string type = standins::messageType(frame.body);
            if (frame.direction == standins::Frame::Direction::In && frame.peer == "REGBRIDGE" &&
                (type == "failsafeCurrent" || type == "failsafeTimeout" || type == "regbridgeCurrent"))
                bodies.push_back(frame.body);
        }
        return bodies;
    };
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Recounts from the full frame list on each pass. With an expected count of 0 the loop ends at
    // once, whatever the timeout, and only the pause below gives an unwanted message time to show
    // up.
    while (collect().size() < expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(200ms);
    return collect();
}

size_t GatewayStation::recordedRestarts() const
{
    size_t restarts = 0;
    // The whole line must equal the command; each match adds one.
    for (const std::string &line : harness::commandsLog())
        restarts += line == kRestartCommand;
    return restarts;
}

size_t GatewayStation::restartCount() const
{
    return recordedRestarts() - firstRestarts_;
}

std::string setting(const std::string &type, int value)
{
    // Tests compare message bodies as plain strings, so member order and spacing matter:
    // setting("failsafeCurrent", 10) gives {"data":{"value":10},"type":"failsafeCurrent"}.
    return R"({"data":{"value":)" + std::to_string(value) + R"(},"type":")" + type + "\"}";
}

fixtures::Override chargePoint(const std::string &column, const std::string &value)
{
    return {fixtures::Db::Agent, "chargePoints", column, value};
}

}  // namespace gateway
