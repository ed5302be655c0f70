// The bytes of one link connection, cut into reads by the input's first byte:
// the buffer never holds more than its size, and every message it hands out
// is whole and of the length its header gives.
#include <cstdlib>

#include "link_reassembly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t read_size = static_cast<size_t>(data[0]) * 17 + 1;
  LinkReassemblyBuffer buffer;
  std::vector<uint8_t> message;
  evcs_dlbm_message_header_s header;
  for (size_t at = 1; at < size; at += read_size) {
    buffer.append(data + at, std::min(read_size, size - at));
    while (next_link_message(buffer, message, header, "unknown task code (fuzz) line %d\n"))
      if (message.size() != header.length || header.task_code > EVCS_LINK_LAST_TASK_CODE) abort();
    if (buffer.getBufferedSize() > EVCS_LINK_BUFFER_SIZE + read_size) abort();
  }
  return 0;
}
