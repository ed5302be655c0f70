// One recorded frame of a stand-in's socket and helpers to match frames.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace standins {

struct Frame {
    enum class Direction { In, Out };
    Direction direction;
    std::string peer;  // sender of an In frame, receiver of an Out frame
    std::string body;
    std::chrono::system_clock::time_point time;
};

using FramePredicate = std::function<bool(const Frame &)>;

// The "type" text of a BusMessage, or the single key of a DlmMessage; empty otherwise.
std::string messageType(const std::string &body);

// Frames received from a peer (any peer when it is empty) with this message type.
FramePredicate receivedFrom(const std::string &peer, const std::string &type);
// Frames sent to a peer with this message type.
FramePredicate sentTo(const std::string &peer, const std::string &type);

// One JSON line: {"time":..., "dir":"in"|"out", "peer":..., "frame":...}.
std::string recordLine(const Frame &frame);

}  // namespace standins
