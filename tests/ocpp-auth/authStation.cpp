#include "authStation.h"

#include "frame.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::chrono::seconds startupTimeout(60);

// The false argument turns off exceptions: malformed text gives a discarded value, returned here
// as nullopt, so a wait predicate can pass over such a frame.
std::optional<json> parsed(const std::string &body)
{
    json message = json::parse(body, nullptr, false);
    if (message.is_discarded())
        return std::nullopt;
    return message;
}

}  // namespace

void AuthStation::TearDown()
{
    // The program stops first, so it does not see its peers vanish and react to lost links during
    // teardown.
    station.program.stop();
    smart.stop();
    central.stop();
}

void AuthStation::start(const std::string &address, const std::vector<fixtures::Override> &overrides,
                        const std::string &readyLine)
{
    std::vector<fixtures::Override> all = {
        {fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"},
        {fixtures::Db::Webconfig, "ocppSettings", "centralSystemAddress", address},
        {fixtures::Db::Webconfig, "ocppSettings", "chargePointId", "NQX36-AUTH"},
    };
    all.insert(all.end(), overrides.begin(), overrides.end());
    fixtures::apply(all);
    // Deleted before the launch so that nothing an earlier run left in these files affects this
    // one. A file that is already missing only makes remove fail, which is ignored.
    std::remove("/var/lib/holmak/connectionURL.json");
    std::remove("/var/lib/holmak/currentLimit.json");
    smart.start();
    station.startProgram();
    ASSERT_TRUE(station.waitForLog(readyLine, startupTimeout)) << "ocpp did not get ready: " << readyLine;
}

void AuthStation::startOnline(const std::vector<fixtures::Override> &overrides,
                              const harness::CentralSystem::Options &options)
{
    // The central system must be up before start(), which writes its URL into the settings ahead
    // of the launch.
    central.start(options);
    start(central.url() + "/ocpp", overrides, "set ocpp server connection status to 1");
}

void AuthStation::startOffline(const std::vector<fixtures::Override> &overrides)
{
    // Nothing listens on port 1 of the sandbox's loopback.
    start("ws://127.0.0.1:1/ocpp", overrides, "CLIENT_CONNECTION_ERROR");
}

size_t AuthStation::present(const std::string &idTag)
{
    // Counted before the card is presented, so even an immediate answer lies at or after this
    // index.
    size_t from = station.agent.frameCount();
    station.agent.presentCard(idTag);
    return from;
}

std::optional<json> AuthStation::authorizationResponse(size_t from, std::chrono::milliseconds timeout)
{
    auto frame = station.agent.waitFor(standins::receivedFrom("OCPP1.6", "AuthorizationResponse"), timeout, from);
    if (!frame)
        return std::nullopt;
    auto message = parsed(frame->body);
    if (!message || !message->contains("idTagInfo"))
        return std::nullopt;
    return (*message)["idTagInfo"];
}

std::vector<json> AuthStation::authorizationResponses(size_t from)
{
    std::vector<json> responses;
    std::vector<standins::Frame> frames = station.agent.frames();
    // Looks at a snapshot and does not wait, so call it once the expected answer has arrived. A
    // response without idTagInfo still counts, as a null entry; an unparsable one is left out.
    for (size_t i = from; i < frames.size(); i++)
        if (standins::receivedFrom("OCPP1.6", "AuthorizationResponse")(frames[i]))
            if (auto message = parsed(frames[i].body))
                responses.push_back(message->value("idTagInfo", json()));
    return responses;
}

std::optional<json> AuthStation::boardCommand(size_t from, int commandId, std::chrono::milliseconds timeout)
{
    auto frame = station.agent.waitFor(
        [commandId](const standins::Frame &frame) {
            if (!standins::receivedFrom("OCPP1.6", "command")(frame))
                return false;
            auto message = parsed(frame.body);
            // A missing commandId reads as -1, which matches none of the ids the tests ask for,
            // such as 10.
            return message && (*message)["data"].value("commandId", -1) == commandId;
        },
        timeout, from);
    if (!frame)
        return std::nullopt;
    // The predicate has already parsed this same body, so the optional cannot be empty here.
    return (*parsed(frame->body))["data"];
}

// Here from is a position in the service's own frames, taken from smart.frameCount(); the value
// present() returns counts the agent's frames and does not fit.
bool AuthStation::smartCommand(size_t from, int commandId, std::chrono::milliseconds timeout)
{
    return smart
        .waitFor(
            [commandId](const standins::Frame &frame) {
                if (!standins::receivedFrom("Smart", "command")(frame))
                    return false;
                auto message = parsed(frame.body);
                return message && (*message)["data"].value("commandId", -1) == commandId;
            },
            timeout, from)
        .has_value();
}

bool AuthStation::statusNotification(size_t from, const std::string &status, std::chrono::milliseconds timeout)
{
    return central
        .waitFor(
            [&status](const harness::CentralSystem::Record &record) {
                // The params are looked up last, so they are touched only in a StatusNotification
                // call that came from the station.
                return record.value("event", "") == "call" && !record.value("outbound", false) &&
                       record.value("method", "") == "StatusNotification" &&
                       record["params"].value("status", "") == status;
            },
            timeout, from)
        .has_value();
}

std::vector<json> AuthStation::authorizeCalls()
{
    std::vector<json> calls;
    for (const auto &record : central.records())
        if (record.value("event", "") == "call" && !record.value("outbound", false) &&
            record.value("method", "") == "Authorize")
            calls.push_back(record);
    return calls;
}

void AuthStation::sendToOcpp(const json &message)
{
    station.agent.sendTo("OCPP1.6", message.dump());
}

void AuthStation::expectNoValidationFailures()
{
    for (const auto &failure : central.validationFailures())
        ADD_FAILURE() << "validation failure: " << failure.dump();
}

double processCpuMilliseconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts after the last one: "42 (a b) S 1" leaves "S 1".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the pid and the name were cut off; utime is field 14 and stime
    // field 15.
    for (int index = 3; fields >> field; index++) {
        if (index == 14)
            utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // Both values are clock ticks: at 100 ticks a second, 250 ticks give 2500 ms.
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

long processResidentKilobytes(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
