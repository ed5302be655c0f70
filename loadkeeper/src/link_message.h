#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dlm_records.h"

// The fixed-layout messages of the station link (TCP port 4444): a 32-byte
// header and a body chosen by the task code. All integers little-endian.

constexpr uint16_t EVCS_LINK_PORT = 4444;
constexpr size_t EVCS_LINK_HEADER_SIZE = 32;
constexpr size_t EVCS_LINK_UPDATE_BASE_SIZE = 46;
constexpr size_t EVCS_LINK_EV_ENTRY_SIZE = 48;
constexpr size_t EVCS_LINK_STATION_PARAMETERS_SIZE = 80;
constexpr size_t EVCS_LINK_CP_INFORMATION_SIZE = 48;
constexpr size_t EVCS_LINK_ALARM_SIZE = 80;
constexpr size_t EVCS_LINK_BUFFER_SIZE = 4096;
// Each station serves one vehicle, so an update carries at most one entry.
constexpr uint16_t EVCS_LINK_MAX_EV_ENTRIES = 1;
constexpr size_t EVCS_LINK_MAC_TEXT_SIZE = 18;

enum EvcsLinkTaskCode : uint8_t {
  EVCS_MASTER_POLLING_ACK_TASK_CODE = 0,
  EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE = 1,
  EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE = 2,
  EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE = 3,
  EVCS_MASTER_ALARM_INFORMATION_TASK_CODE = 4,
};
constexpr uint8_t EVCS_LINK_LAST_TASK_CODE = EVCS_MASTER_ALARM_INFORMATION_TASK_CODE;

struct evcs_dlbm_message_header_s {
  uint16_t length = EVCS_LINK_HEADER_SIZE;
  uint64_t destination_id = 0;
  uint64_t source_id = 0;
  uint8_t task_code = 0;
};

struct EvcsEvEntry {
  uint64_t ev_id = 0;
  uint8_t ev_type = 0;
  uint16_t queue_position = 0;
  uint16_t charging_time = 0;
  uint8_t phase_type = 0;
  uint8_t phase_no = 0;
  uint8_t vip = 0;
  uint16_t charge_current[3] = {0, 0, 0};
  uint16_t available_current[3] = {0, 0, 0};
  uint16_t min_current[3] = {0, 0, 0};
  uint16_t max_current[3] = {0, 0, 0};
};

// Body of task 1. From a slave every field counts; from the master only the
// entries do (the station fields go out as zeros).
struct evcs_station_update_s {
  uint16_t max_current[3] = {0, 0, 0};
  uint16_t min_current = 0;
  uint8_t three_phase = 0;
  uint8_t phase_no = 0;
  uint8_t vip = 0;
  std::vector<EvcsEvEntry> ev_entries;
};

// Body of task 2; also the row layout of the master's station table.
struct slave_config_parameter_response_s {
  uint64_t serial_number = 0;
  uint8_t number_of_phases = 0;
  uint16_t one_phase_min = 0;
  uint16_t three_phase_min = 0;
  uint16_t max_current = 0;
  uint16_t current_step = 0;
  uint8_t cp_mode = 0;
  uint8_t offline_charging_current = 0;
  uint8_t phase_connection_sequence[3] = {0, 1, 2};
  uint8_t vip = 0;
  uint32_t scpr_ip_addr = 0; // network byte order, as on the wire
  char mac_addr[EVCS_LINK_MAC_TEXT_SIZE] = {};
};

// Body of task 3; also the row layout of the master's charge-point table.
struct master_cp_information_s {
  uint64_t serial_number = 0;
  uint8_t charge_point_status = 0;
  uint8_t allowance[3] = {0, 0, 0};
};

// Builders: a whole message, header length filled in, reserved bytes zero.
std::vector<uint8_t> build_link_header_message(uint8_t task_code, uint64_t destination_id, uint64_t source_id);
std::vector<uint8_t> build_link_update_message(uint64_t destination_id, uint64_t source_id,
                                               const evcs_station_update_s &update);
// The group settings (master to slave) carry the master's id at offset 8 and
// the slave's at offset 16; the caller passes them in that order.
std::vector<uint8_t> build_link_station_parameters_message(uint64_t destination_id, uint64_t source_id,
                                                           const slave_config_parameter_response_s &record);
std::vector<uint8_t> build_link_cp_information_message(uint64_t destination_id, uint64_t source_id,
                                                       const master_cp_information_s &record);
std::vector<uint8_t> build_link_alarm_message(uint64_t destination_id, uint64_t source_id,
                                              const DlmAlarmInfo &alarm);

// Readers. Each takes one whole message (as cut by its header length) and
// refuses it unless its length is exactly what its task code and count give.
bool parse_link_header(const uint8_t *data, size_t size, evcs_dlbm_message_header_s &header);
// The length a message of this task must have; 0 for an unknown task code or
// an entry count above its bound.
size_t expected_link_message_length(uint8_t task_code, uint16_t ev_count);
// The entry count of a task-1 message (offset 32); 0 when the message is too short to hold it.
uint16_t link_update_ev_count(const uint8_t *data, size_t size);
bool check_link_message(const uint8_t *data, size_t size, evcs_dlbm_message_header_s &header);
bool parse_link_update_message(const uint8_t *data, size_t size, evcs_station_update_s &update);
bool parse_link_station_parameters_message(const uint8_t *data, size_t size,
                                           slave_config_parameter_response_s &record);
bool parse_link_cp_information_message(const uint8_t *data, size_t size, master_cp_information_s &record);
bool parse_link_alarm_message(const uint8_t *data, size_t size, DlmAlarmInfo &alarm);

// Texts from the wire: copied bounded and terminated; a MAC must be 17
// characters of hexadecimal digits and colons, a time stamp 19 characters
// "YYYY-MM-DD hh:mm:ss". Anything else gives an empty text.
void copy_mac_text(char (&target)[EVCS_LINK_MAC_TEXT_SIZE], const uint8_t *source, size_t source_size);
void copy_timestamp_text(char (&target)[20], const uint8_t *source, size_t source_size);
