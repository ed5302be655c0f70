/*
 * Identifies recorded frames and formats them for the log. The predicates combine direction, peer
 * and the name found by messageType, parsing the body each time they are called. Bodies that are
 * not JSON are tolerated: they have an empty type and can still be recorded.
 */
#include "frame.h"

#include <nlohmann/json.hpp>

namespace standins {

std::string messageType(const std::string &body)
{
    // The false argument turns off exceptions, so malformed text yields a discarded value that
    // fails the object test below.
    nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    if (!message.is_object())
        return {};
    auto type = message.find("type");
    // A "type" that is not a string gives an empty result, even when it is the only key.
    if (type != message.end())
        return type->is_string() ? type->get<std::string>() : std::string();
    if (message.size() == 1)
        return message.begin().key();
    return {};
}

namespace {

FramePredicate matching(Frame::Direction direction, const std::string &peer, const std::string &type)
{
    // Captures by value, because the returned predicate can outlive the arguments.
    return [=](const Frame &frame) {
        return frame.direction == direction && (peer.empty() || frame.peer == peer) &&
               messageType(frame.body) == type;
    };
}

}  // namespace

FramePredicate receivedFrom(const std::string &peer, const std::string &type)
{
    return matching(Frame::Direction::In, peer, type);
}

FramePredicate sentTo(const std::string &peer, const std::string &type)
{
    return matching(Frame::Direction::Out, peer, type);
}

std::string recordLine(const Frame &frame)
{
    double seconds = std::chrono::duration<double>(frame.time.time_since_epoch()).count();
    // The body is stored as a string, not as nested JSON, so a malformed frame still makes a valid
    // record line.
    nlohmann::json line = {
        {"time", seconds},
        {"dir", frame.direction == Frame::Direction::In ? "in" : "out"},
        {"peer", frame.peer},
        {"frame", frame.body},
    };
    // Frames are not always valid UTF-8; replace rather than throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace standins
