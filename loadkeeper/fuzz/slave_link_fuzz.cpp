// The bytes the master sends to this station's slave end, cut into reads by
// the input's first byte; the slave's answers go nowhere (no connection).
#include <algorithm>

#include "critical_section.h"
#include "fakes.h"
#include "link_slave.h"
#include "temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static TempFolder folder;
  static RecordingPoster poster;
  static RecordingBus bus;
  static tcp_client_socket connector(EVCS_LINK_PORT);
  static bool prepared = [] {
    init_critical_section_variables();
    return true;
  }();
  (void)prepared;
  if (size == 0) return 0;
  poster.posted.clear();
  bus.frames.clear();
  EvcsSlaveNode node(4242, 3, 6, 32, &connector);
  node.setInfoFilePath(folder.file("EvcsSlaveNodeInfoFile.txt"));
  if (data[0] & 1) node.AddEvToSlaveNode();
  size_t read_size = static_cast<size_t>(data[0] >> 1) * 13 + 1;
  for (size_t at = 1; at < size; at += read_size) {
    node.SlaveClientSocketRead(data + at, std::min(read_size, size - at));
    node.EvcsSlaveNodeMaintenance();
  }
  return 0;
}
