#pragma once
#include <cstdint>
#include <string>

#include "dlm_records.h"

// Kinds of outgoing bus messages.
enum DlmSenderKind : int {
  kAvailableCurrent = 1,
  kMasterGroupCpInformation = 2,
  kSettingsRequest = 3,
  kSlaveParametersRequest = 5,
  kSlaveGroupCpInformation = 9,
  kAlarmEvent = 12,
  kAvailableCurrentMasterLost = 13,
};

// Builds and sends one message of the kind; any other kind sends nothing.
void zeromqSenderFunction(int kind);

// The frames, compact, members sorted by name, one newline at the end.
std::string build_settings_request();
std::string build_slave_parameters_request(); // the fixed text, no newline
std::string build_available_current(uint32_t amperes, const std::string &timestamp);
std::string build_slave_group_cp_information(); // from the master's station table
std::string build_master_group_cp_information(const std::string &timestamp);
std::string build_alarm_event(const DlmAlarmInfo &alarm);
// "dlbmStop<123><manuelStop>"; empty for an unknown alarm id.
std::string alarm_content(const DlmAlarmInfo &alarm);

// The local time as "%04d-%02d-%02d %02d:%02d:%02d" into a buffer of 20 bytes.
void time_calculate_function(char *buffer);

// Posters to the process queues.
void dlm_config_setting_function(const DlmConfigInfo *record);
void dlm_slave_config_setting_function(const DlmSlaveConfigInfo *record);
void dlm_instant_current_function(const DlmCurrentValueConfigInfo *record);
void dlm_slave_charge_point_status_update_function(const DlmSlaveCpInfo *record);
// dont_wait: an alarm on the way out must not hang on a full queue.
void dlm_slave_alarm_send_function(const DlmAlarmInfo *record, bool dont_wait = false);
// Builds an alarm of this station and posts it to the slave side.
void dlm_slave_alarm_info(uint32_t role, uint32_t alarmId, uint32_t detail, bool dont_wait = false);
DlmAlarmInfo make_alarm(uint32_t role, uint32_t alarmId, uint32_t detail, const char *timestamp);
