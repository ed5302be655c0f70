// One frame from the message router, with what the handlers post and send
// recorded and the configuration marker in a temporary folder.
#include "bus_parsers.h"
#include "critical_section.h"
#include "dlm_records.h"
#include "fakes.h"
#include "master_tables.h"
#include "station_config.h"
#include "station_files.h"
#include "temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static TempFolder folder;
  static RecordingPoster poster;
  static RecordingBus bus;
  static bool prepared = false;
  if (!prepared) {
    init_critical_section_variables();
    config_marker_path = folder.file("config.txt");
    neighbor_serial_numbers = [] { return std::vector<uint64_t>(); };
    prepared = true;
  }
  poster.posted.clear();
  bus.frames.clear();
  dlm_dlmConfigInfo = DlmConfigInfo();
  handle_bus_frame(std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
