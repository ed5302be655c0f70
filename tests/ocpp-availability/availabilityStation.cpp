#include "availabilityStation.h"

#include <fstream>
#include <sstream>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 20s;
}  // namespace

std::vector<json> AvailabilityStation::busSent(const std::string &type, size_t from) const
{
    std::vector<json> found;
    std::vector<standins::Frame> frames = station.agent.frames();
    auto match = standins::receivedFrom("OCPP1.6", type);
    // Looks only at frames already recorded, without waiting; a `from` past the end gives an empty
    // list.
    for (size_t i = from; i < frames.size(); i++)
        if (match(frames[i]))
            found.push_back(json::parse(frames[i].body, nullptr, false));
    return found;
}

json AvailabilityStation::nextBus(const std::string &type, size_t from, std::chrono::milliseconds timeout)
{
    auto frame = station.agent.waitFor(standins::receivedFrom("OCPP1.6", type), timeout, from);
    return frame ? json::parse(frame->body, nullptr, false) : json();
}

std::vector<int> AvailabilityStation::reported(const std::string &status, size_t from) const
{
    std::vector<int> connectors;
    for (const json &call : calls("StatusNotification", from))
        if (call["params"].value("status", "") == status)
            connectors.push_back(call["params"].value("connectorId", -1));
    return connectors;
}

std::string AvailabilityStation::availabilityFile()
{
    std::ifstream file("/var/lib/holmak/changeAvailabiltyFile.json");
    std::stringstream text;
    text << file.rdbuf();
    // A missing file leaves the text empty, which parses to a discarded value rather than
    // throwing, so the result is "".
    json content = json::parse(text.str(), nullptr, false);
    return content.is_object() ? content.value("Availability", "") : "";
}

void AvailabilityStation::settleUnplugged()
{
    size_t from = mark();
    station.agent.plugIn();
    ASSERT_TRUE(statusNotification(from, "Preparing", answerTimeout));
    // A fresh mark, so that only an "Available" caused by the unplugging counts.
    from = mark();
    station.agent.unplug();
    ASSERT_TRUE(statusNotification(from, "Available", answerTimeout));
}

void AvailabilityStation::expectNoValidationFailuresBut(const std::string &rawPrefix)
{
    for (const json &failure : central.validationFailures()) {
        json message = json::parse(failure.value("message", ""), nullptr, false);
        // The size is checked before message[1] is read; rfind at position 0 is a prefix test, so
        // "bad-7" passes for "bad-".
        bool rawAnswer = failure.value("event", "") == "badMessage" && message.is_array() && message.size() > 1 &&
                         message[1].is_string() && message[1].get<std::string>().rfind(rawPrefix, 0) == 0;
        if (!rawAnswer)
            ADD_FAILURE() << "validation failure: " << failure.dump();
    }
}
