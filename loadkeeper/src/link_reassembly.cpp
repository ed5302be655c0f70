/*
 * Collects the bytes of a connection and hands them out one message at a time, cut by the length
 * in each header. A caller appends what one read brought and then calls next_link_message until it
 * returns false. An unfinished message stays buffered for the next append.
 */
#include "link_reassembly.h"

#include "logging.h"

void LinkReassemblyBuffer::append(const uint8_t *data, size_t size) { bytes.insert(bytes.end(), data, data + size); }

LinkReassemblyBuffer::Result LinkReassemblyBuffer::next(std::vector<uint8_t> &message,
                                                        evcs_dlbm_message_header_s &header) {
  if (!parse_link_header(bytes.data(), bytes.size(), header)) return kNeedMore;
  if (header.length < EVCS_LINK_HEADER_SIZE || header.length > EVCS_LINK_BUFFER_SIZE) {
    // No way to find the next message boundary in the stream.
    bytes.clear();
    return kFramingLost;
  }
  // The header is already filled in here, but nothing is removed, so the next call parses it
  // again.
  if (bytes.size() < header.length) return kNeedMore;
  message.assign(bytes.begin(), bytes.begin() + header.length);
  // Removed before the checks below, so a refused message does not block the ones behind it.
  bytes.erase(bytes.begin(), bytes.begin() + header.length);
  if (header.task_code > EVCS_LINK_LAST_TASK_CODE) return kUnknownTask;
  evcs_dlbm_message_header_s checked;
  if (!check_link_message(message.data(), message.size(), checked)) return kBadLength;
  return kMessage;
}

bool next_link_message(LinkReassemblyBuffer &buffer, std::vector<uint8_t> &message,
                       evcs_dlbm_message_header_s &header, const char *unknown_task_text) {
  // Refused messages with a known end lead on to the next one. Lost framing ends the loop, since
  // the buffer is then empty.
  for (;;) {
    switch (buffer.next(message, header)) {
    case LinkReassemblyBuffer::kMessage:
      return true;
    case LinkReassemblyBuffer::kNeedMore:
      return false;
    case LinkReassemblyBuffer::kFramingLost:
      logStandard(LOG_COLOUR_ERR, LOG_ERR, "tcp msg len error line: %d: header length %u, received bytes dropped\n",
                  __LINE__, header.length);
      return false;
    case LinkReassemblyBuffer::kUnknownTask:
      logStandard(LOG_COLOUR_ERR, LOG_ERR, unknown_task_text, __LINE__);
      break;
    case LinkReassemblyBuffer::kBadLength:
      logStandard(LOG_COLOUR_ERR, LOG_ERR, "link message of task %u with length %u refused\n", header.task_code,
                  header.length);
      break;
    }
  }
}
