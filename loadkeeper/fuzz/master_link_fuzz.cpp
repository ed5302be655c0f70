// The bytes two stations send to the master end, cut into reads by the
// input's first byte: bit 0 alternates the reads between the connections,
// bit 1 runs a tick after each read, the rest sets the read size. The
// descriptors do not exist, so the polls and allowances sent and the closes
// fail harmlessly; the files the queue keeps go to one folder for the run.
#include <algorithm>
#include <cstdlib>

#include "critical_section.h"
#include "fakes.h"
#include "link_master.h"
#include "station_config.h"
#include "temp_folder.h"
#include "working_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static TempFolder folder;
  static RecordingPoster poster;
  static RecordingBus bus;
  static bool prepared = [] {
    init_critical_section_variables();
    working_parameter_file.setPath(folder.file("device_working_parameters.json"));
    config_file = MasterConfigFile();
    config_file.setValid(1);
    config_file.setRole(0);
    config_file.setTotalCurrentLimitPerPhase(20);
    return true;
  }();
  (void)prepared;
  if (size == 0) return 0;
  poster.posted.clear();
  bus.frames.clear();
  working_parameter_file.setNumOfEntry(0);
  evcs_working_parameters_init();
  // The clock runs 10 ms per byte read: a message cut into single bytes still
  // comes in time, and a long input reaches the time-outs.
  std::chrono::steady_clock::time_point now{};
  EvcsMasterNode node(1000, nullptr);
  node.getServiceQueue().setQueueLogPath(folder.file("queue.log"));
  node.setClock([&] { return now; });
  const int descriptors[2] = {100000, 100001};
  node.MasterServerSocketClientConnected(descriptors[0], sockaddr_in{});
  node.MasterServerSocketClientConnected(descriptors[1], sockaddr_in{});
  const bool alternate = data[0] & 1, ticks = data[0] & 2;
  const size_t read_size = static_cast<size_t>(data[0] >> 2) * 13 + 1;
  size_t reads = 0;
  for (size_t at = 1; at < size; at += read_size, ++reads) {
    const size_t count = std::min(read_size, size - at);
    now += std::chrono::milliseconds(10 * count);
    node.MasterServerSocketClientReceived(descriptors[alternate ? reads % 2 : 0], data + at, count);
    node.closeIdleConnections();
    std::lock_guard<std::mutex> guard(node.getLock());
    if (ticks) node.EvcsMasterNodeMaintenance();
    // Once both connections are closed the rest of the input is never read.
    bool open = false;
    for (const auto &record : node.getSlaveNbrList()) open = open || record->getConnected();
    if (!open) break;
  }
  return 0;
}
