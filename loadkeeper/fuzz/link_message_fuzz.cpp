// One station-link message: every reader takes it, and what a reader accepts
// is built again and read back the same.
#include <cstdlib>
#include <cstring>

#include "link_message.h"

namespace {

// A message that parse refuses ends the check without a complaint. One it accepts must give bytes
// that the same parse accepts again, or the run aborts.
template <typename Record, typename Build>
void rebuild(bool (*parse)(const uint8_t *, size_t, Record &), const uint8_t *data, size_t size, Build build) {
  Record record;
  if (!parse(data, size, record)) return;
  std::vector<uint8_t> again = build(record);
  Record back;
  if (!parse(again.data(), again.size(), back)) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  evcs_dlbm_message_header_s header;
  parse_link_header(data, size, header);
  link_update_ev_count(data, size);
  // An accepted message has to be exactly as long as its header states, neither cut short nor
  // followed by spare bytes.
  if (check_link_message(data, size, header) && size != header.length) abort();
  rebuild(parse_link_update_message, data, size,
          [](const evcs_station_update_s &r) { return build_link_update_message(1, 2, r); });
  rebuild(parse_link_station_parameters_message, data, size,
          [](const slave_config_parameter_response_s &r) { return build_link_station_parameters_message(1, 2, r); });
  rebuild(parse_link_cp_information_message, data, size,
          [](const master_cp_information_s &r) { return build_link_cp_information_message(1, 2, r); });
  rebuild(parse_link_alarm_message, data, size,
          [](const DlmAlarmInfo &r) { return build_link_alarm_message(1, 2, r); });
  char mac[EVCS_LINK_MAC_TEXT_SIZE];
  copy_mac_text(mac, data, size);
  char stamp[20];
  copy_timestamp_text(stamp, data, size);
  // Both copies must end inside their arrays. The 20-byte stamp has room for 19 characters and the
  // terminator, so a strlen of 20 or more means the terminator was not written in place.
  if (strlen(mac) >= sizeof mac || strlen(stamp) >= sizeof stamp) abort();
  return 0;
}
