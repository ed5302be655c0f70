// Fragments as libwebsockets could hand them over, each from five input
// bytes (flags, length, announced rest) and its data: the message never
// exceeds the limit and completes only at a final fragment.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "link/messageReassembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const size_t limit = 4096;
    MessageReassembly reassembly(limit);
    size_t at = 0;
    while (size - at >= 5) {
        uint8_t flags = data[at];
        size_t length = std::min<size_t>(static_cast<size_t>(data[at + 1]) * 16, size - at - 5);
        size_t remaining = (static_cast<size_t>(data[at + 2]) << 8 | data[at + 3]) << (data[at + 4] % 64);
        const char *bytes = reinterpret_cast<const char *>(data + at + 5);
        at += 5 + length;
        MessageReassembly::Result result = reassembly.add({bytes, length, remaining, (flags & 1) != 0, (flags & 2) != 0});
        if (reassembly.text().size() > limit)
            abort();
        if (result == MessageReassembly::kComplete && !(flags & 1))
            abort();
        if ((result == MessageReassembly::kTooLong || result == MessageReassembly::kBinary) && !reassembly.text().empty())
            abort();
    }
    return 0;
}
