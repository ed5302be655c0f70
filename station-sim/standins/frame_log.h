// Thread-safe list of the frames a stand-in saw, with a wait for a match
// and an optional JSON-lines copy on disk.
#pragma once

#include "frame.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standins {

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog &) = delete;
    FrameLog &operator=(const FrameLog &) = delete;

    // Appends every later frame as one JSON line to the file; throws when it cannot be opened.
    void setFile(const std::string &path);
    void add(Frame frame);

    std::vector<Frame> frames() const;
    size_t size() const;
    // The first frame at index >= from that matches, waiting up to the timeout.
    std::optional<Frame> waitFor(const FramePredicate &match, std::chrono::milliseconds timeout,
                                 size_t from = 0) const;
    // Index of that frame, or nullopt.
    std::optional<size_t> waitForIndex(const FramePredicate &match, std::chrono::milliseconds timeout,
                                       size_t from = 0) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<Frame> frames_;
    std::FILE *file_ = nullptr;
};

}  // namespace standins
