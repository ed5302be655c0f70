#include "remoteStation.h"

#include "frame.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;

bool isSmartMessage(const standins::Frame &frame, const std::string &type)
{
    if (frame.direction != standins::Frame::Direction::In)
        return false;
    // Parsing without exceptions turns a body that isn't JSON into a discarded value, which is no
    // object and so never matches. A frame that did match can then be parsed again without a
    // check.
    json message = json::parse(frame.body, nullptr, false);
    return message.is_object() && message.value("type", "") == type;
}

}  // namespace

std::string RemoteStation::status(const std::string &action, const json &params)
{
    // The counter keeps repeated actions apart, as in "TriggerMessage-1" and "TriggerMessage-2";
    // without it an earlier answer would match.
    std::string tag = action + "-" + std::to_string(++tags_);
    central.call(action, params, tag);
    auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
    if (!record)
        return "<no answer>";
    if (record->value("event", "") != "commandResult")
        return "error: " + record->value("error", "");
    return (*record)["result"].value("status", "<no status>");
}

std::optional<json> RemoteStation::smartMessage(const std::string &type, size_t from, std::chrono::milliseconds timeout)
{
    auto frame = smart.waitFor([&](const standins::Frame &f) { return isSmartMessage(f, type); }, timeout, from);
    if (!frame)
        return std::nullopt;
    return json::parse(frame->body);
}

bool RemoteStation::smartMessageSent(const std::string &type, size_t from) const
{
    std::vector<standins::Frame> frames = smart.frames();
    for (size_t i = from; i < frames.size(); i++)
        if (isSmartMessage(frames[i], type))
            return true;
    return false;
}

void RemoteStation::heartbeatMark()
{
    size_t from = mark();
    EXPECT_EQ(status("TriggerMessage", {{"requestedMessage", "Heartbeat"}}), "Accepted");
    EXPECT_TRUE(central.waitForCall("Heartbeat", answerTimeout, from)) << "triggered Heartbeat";
}
