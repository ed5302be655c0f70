/*
 * Writes the vehicle queue as a text report: a total, then for each vehicle its phase type and
 * four currents on each of three phases. The text is built in memory first and then written over
 * the old file. The total comes from ev_count while the list starts at the given node, so a start
 * other than the head lists fewer vehicles than the total says.
 */
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "logging.h"
#include "service_queue.h"

namespace {
const char *phase_type_text(uint8_t phase_type) {
  if (phase_type == 0)
    return "Phase Type: MONO \n";
  if (phase_type == 1)
    return "Phase Type: THREE \n";
  return "Phase Type: UNKNOWN \n";
}

// The bracket closes the one opened by the caller, giving lines such as "Instant [P1] Charge
// Current:16". The order must match the values array in ShowServiceQueueManagerList.
const char *const kCurrentNames[4] = {"] Charge Current:", "] Available Current:", "] Min Current:",
                                      "] Max Current:"};

void append_number(std::string &text, unsigned value) {
  char digits[16];
  // to_chars writes no terminating zero, so the returned end pointer marks the length.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

void append_line(std::string &text, const char *name, unsigned value) {
  text += name;
  append_number(text, value);
  text += '\n';
}

// Overwrites the file in place and cuts it to the text: truncating to zero
// first would make the file system wait for the previous run's write-back.
bool overwrite_file(const std::string &path, const std::string &text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  size_t written = 0;
  while (written < text.size()) {
    // One pwrite may take only part of the text, so the loop goes on from the offset reached.
    const ssize_t count = pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      break;
    written += static_cast<size_t>(count);
  }
  // Cuts off what a longer old text left behind: 500 new bytes over 900 old ones drop the last
  // 400. After an incomplete write the file is not cut and the result is false.
  const bool whole = written == text.size() && ftruncate(fd, static_cast<off_t>(text.size())) == 0;
  // close may change errno, which the caller prints.
  const int saved = errno;
  close(fd);
  errno = saved;
  return whole;
}
} // namespace

void EvcsServiceQueueManager::ShowServiceQueueManagerList(const EvcsEvNode *from) const {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "ShowServiceQueueManagerList\n");
  std::string text;
  // Room for about 480 bytes per vehicle, 1024 for two, saves repeated regrowth; a longer text
  // still fits, since the string can grow.
  text.reserve(64 + 480u * ev_count);
  append_line(text, "Total EV in Service Queue:", ev_count);
  text += '\n';
  unsigned number = 1;
  for (const EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext(), ++number) {
    text += "EV-";
    append_number(text, number);
    text += ":\n----------------------------\n";
    text += phase_type_text(ev->getPhaseType());
    for (int p = 0; p < 3; ++p) {
      const unsigned values[4] = {ev->getInstantChargeCurrent(p), ev->getInstantAvailableCurrent(p),
                                  ev->getInstantMinCurrent(p), ev->getInstantMaxCurrent(p)};
      for (int k = 0; k < 4; ++k) {
        text += "Instant [P";
        text += static_cast<char>('1' + p);
        append_line(text, kCurrentNames[k], values[k]);
      }
      text += p < 2 ? "\n" : "\n\n";
    }
  }
  if (!overwrite_file(queue_log_path, text))
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot write queue log %s: %s\n", queue_log_path.c_str(), strerror(errno));
}
