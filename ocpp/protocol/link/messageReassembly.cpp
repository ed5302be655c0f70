/*
 * Gathers text fragments until the final one, dropping what it holds when a message is binary or
 * would pass the limit.
 */
#include "link/messageReassembly.h"

MessageReassembly::Result MessageReassembly::add(const ReceivedFragment &fragment)
{
    if (complete_)
        clear();
    if (fragment.binary) {
        clear();
        return kBinary;
    }
    // received_ never exceeds the limit, so the room left cannot wrap.
    size_t room = limit_ - received_.size();
    // With a limit of 100 and 60 bytes held, 40 fit: 10 bytes announcing 31 more are refused.
    if (fragment.length > room || fragment.frameRemaining > room - fragment.length) {
        clear();
        return kTooLong;
    }
    received_.append(fragment.data, fragment.length);
    if (!fragment.final)
        return kIncomplete;
    complete_ = true;
    return kComplete;
}

void MessageReassembly::clear()
{
    received_.clear();
    complete_ = false;
}
