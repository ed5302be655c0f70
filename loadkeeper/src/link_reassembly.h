#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link_message.h"

// The bytes of one link connection, cut into messages by their header
// lengths. TCP may split or join messages freely, so a message that ends in a
// later read is completed from it.
class LinkReassemblyBuffer {
public:
  enum Result {
    kNeedMore,    // no whole message buffered
    kMessage,     // a whole, well-formed message
    kUnknownTask, // a whole message with a task code above the last one; skipped
    kBadLength,   // a whole message whose length does not fit its task; skipped
    kFramingLost, // a header length below 32 or above the buffer size; everything buffered is dropped
  };

  void append(const uint8_t *data, size_t size);
  // Takes the next message off the front; message and header are set for
  // every result but kNeedMore and kFramingLost.
  Result next(std::vector<uint8_t> &message, evcs_dlbm_message_header_s &header);
  size_t getBufferedSize() const { return bytes.size(); }
  void clear() { bytes.clear(); }

private:
  std::vector<uint8_t> bytes;
};

// The next well-formed message of the buffer. Malformed ones on the way are
// logged and skipped, an unknown task code with the side's own text (which
// takes the source line). False when no whole message is left.
bool next_link_message(LinkReassemblyBuffer &buffer, std::vector<uint8_t> &message,
                       evcs_dlbm_message_header_s &header, const char *unknown_task_text);
