#include <cerrno>
#include <cstdio>
#include <cstring>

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
} // namespace

void EvcsServiceQueueManager::ShowServiceQueueManagerList(const EvcsEvNode *from) const {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "ShowServiceQueueManagerList\n");
  FILE *log = fopen(queue_log_path.c_str(), "w");
  if (log == nullptr) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot write queue log %s: %s\n", queue_log_path.c_str(), strerror(errno));
    return;
  }
  fprintf(log, "Total EV in Service Queue:%u\n\n", ev_count);
  unsigned number = 1;
  for (const EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext(), ++number) {
    fprintf(log, "EV-%u:\n----------------------------\n%s", number, phase_type_text(ev->getPhaseType()));
    for (int p = 0; p < 3; ++p) {
      fprintf(log, "Instant [P%d] Charge Current:%u\n", p + 1, ev->getInstantChargeCurrent(p));
      fprintf(log, "Instant [P%d] Available Current:%u\n", p + 1, ev->getInstantAvailableCurrent(p));
      fprintf(log, "Instant [P%d] Min Current:%u\n", p + 1, ev->getInstantMinCurrent(p));
      fprintf(log, "Instant [P%d] Max Current:%u\n", p + 1, ev->getInstantMaxCurrent(p));
      fputs(p < 2 ? "\n" : "\n\n", log);
    }
  }
  if (fclose(log) != 0)
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot write queue log %s: %s\n", queue_log_path.c_str(), strerror(errno));
}
