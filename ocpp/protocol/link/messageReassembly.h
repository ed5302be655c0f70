// One received OCPP-J message, put together from the fragments libwebsockets
// hands over, within the size limit. A frame whose header announces more than
// the limit is refused at its first fragment, before its payload arrives.
#pragma once

#include <cstddef>
#include <string>

struct ReceivedFragment {
    const char *data;
    size_t length;
    size_t frameRemaining;  // payload bytes of this frame still to come, as its header announced
    bool final;             // the message's last fragment
    bool binary;            // the message is a binary one
};

class MessageReassembly {
public:
    enum Result {
        kIncomplete,  // more fragments to come
        kComplete,    // text() holds the whole message
        kTooLong,     // received or announced beyond the limit; dropped
        kBinary,      // not a text message; dropped
    };

    explicit MessageReassembly(size_t limit) : limit_(limit) {}

    // A fragment after kComplete starts the next message.
    Result add(const ReceivedFragment &fragment);
    // The whole message after kComplete, until the next add or clear.
    const std::string &text() const { return received_; }
    void clear();

private:
    size_t limit_;
    std::string received_;
    bool complete_ = false;
};
