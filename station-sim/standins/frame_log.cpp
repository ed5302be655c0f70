/*
 * Keeps frames in the order they were added, with one mutex over the list and the record file.
 * add() writes the optional disk copy, appends the frame and wakes the waiters, which scan by
 * index from a start the caller chooses. Frames are never removed, so an index stays valid for the
 * life of the log.
 */
#include "frame_log.h"

#include <stdexcept>

namespace standins {

FrameLog::~FrameLog()
{
    if (file_)
        std::fclose(file_);
}

void FrameLog::setFile(const std::string &path)
{
    // Opened before the lock is taken and the old file closed, so a failed open throws with the
    // previous recording still running.
    std::FILE *file = std::fopen(path.c_str(), "a");
    if (!file)
        throw std::runtime_error("cannot open record file " + path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = file;
}

void FrameLog::add(Frame frame)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        std::fprintf(file_, "%s\n", recordLine(frame).c_str());
        std::fflush(file_);
    }
    frames_.push_back(std::move(frame));
    added_.notify_all();
}

std::vector<Frame> FrameLog::frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

size_t FrameLog::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
}

std::optional<size_t> FrameLog::waitForIndex(const FramePredicate &match, std::chrono::milliseconds timeout,
                                             size_t from) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    size_t next = from;
    for (;;) {
        // next survives each wakeup, so a frame is tested once. match runs with mutex_ held and
        // must not call back into this log.
        for (; next < frames_.size(); ++next) {
            if (match(frames_[next]))
                return next;
        }
        if (added_.wait_until(lock, deadline) == std::cv_status::timeout && next >= frames_.size())
            return std::nullopt;
    }
}

std::optional<Frame> FrameLog::waitFor(const FramePredicate &match, std::chrono::milliseconds timeout,
                                       size_t from) const
{
    std::optional<size_t> index = waitForIndex(match, timeout, from);
    if (!index)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_[*index];
}

}  // namespace standins
