/*
 * Holds the station's current records, turns them into plain structures for the queues and detects
 * changes. The two compare functions keep the last accepted record and a first-seen flag each, so
 * they depend on earlier calls. dlm_compare_reset clears both pairs together.
 */
#include "dlm_records.h"

#include <cstring>

#include "station_files.h"

DlmConfigInfo dlm_dlmConfigInfo;
DlmSlaveConfigInfo dlm_dlmSlaveConfigInfo;
DlmCurrentValueConfigInfo dlm_dlmCurrentValueInfo;
DlmSupplyCurrentValueConfigInfo dlm_dlmSupplyCurrentValueInfo;
DlmSlaveCpInfo dlm_dlmSlaveCpInfo;
DlmAlarmInfo dlm_alarm_info_file = {};

DlmConfigInfo previous_dlm_dlmConfigInfo;
DlmSupplyCurrentValueConfigInfo previous_dlm_dlmSupplyCurrentValueInfo;
static uint8_t masterConfigInfo = 0;
static uint8_t supplyCurrentValueConfigInfo = 0;

namespace {
// Cuts text that is too long and keeps a final zero: an array of 8 holds at most 7 characters. The
// rest is zeroed, so no old bytes travel with the post.
template <size_t N> void copy_text(char (&target)[N], const std::string &text) {
  std::memset(target, 0, N);
  std::strncpy(target, text.c_str(), N - 1);
}
} // namespace

// The change detector relies on this, so a field left out here could change without being noticed.
bool DlmConfigInfo::operator==(const DlmConfigInfo &other) const {
  return LoadManagment == other.LoadManagment && CpRole == other.CpRole &&
         TotalCurrentLimitPerPhase == other.TotalCurrentLimitPerPhase && SupplyType == other.SupplyType &&
         LoadManagementMode == other.LoadManagementMode && FifoPercentage == other.FifoPercentage;
}

// Filled by position: the order must match the fields of DlmConfigInfoPost, and as all are
// uint32_t the compiler would not notice a swap.
DlmConfigInfoPost to_post(const DlmConfigInfo &record) {
  return {record.getLoadManagment(),      record.getCpRole(),
          record.getTotalCurrentLimitPerPhase(), record.getSupplyType(),
          record.getLoadManagementMode(), record.getFifoPercentage()};
}

DlmSlaveConfigInfoPost to_post(const DlmSlaveConfigInfo &record) {
  DlmSlaveConfigInfoPost post = {};
  copy_text(post.serial_number, record.getSerialNumber());
  post.number_of_phases = record.getNumberOfPhases();
  post.one_phase_min = record.get1pmin();
  post.three_phase_min = record.get3pmin();
  post.max = record.getMax();
  post.step = record.getStep();
  copy_text(post.cp_mode, record.getCpMode());
  return post;
}

DlmCurrentValueConfigInfoPost to_post(const DlmCurrentValueConfigInfo &record) {
  DlmCurrentValueConfigInfoPost post = {};
  copy_text(post.timestamp, record.getCurrentTimestamp());
  for (int p = 0; p < 3; ++p) {
    post.current_value[p] = record.getCurrentValue(p);
    copy_text(post.current_phase[p], record.getCurrentPhase(p));
  }
  return post;
}

int dlm_config_setting_master_compare(const DlmConfigInfo &record) {
  // The first record counts as new even if it equals the defaults. The marker is written only on
  // this path, not on later changes.
  if (masterConfigInfo == 0) {
    masterConfigInfo = 1;
    previous_dlm_dlmConfigInfo = record;
    write_config_marker("OK");
    return 1;
  }
  if (record == previous_dlm_dlmConfigInfo)
    return 0;
  previous_dlm_dlmConfigInfo = record;
  return 1;
}

int dlm_config_setting_supply_current_value_compare(const DlmSupplyCurrentValueConfigInfo &record) {
  if (supplyCurrentValueConfigInfo == 0) {
    supplyCurrentValueConfigInfo = 1;
    previous_dlm_dlmSupplyCurrentValueInfo = record;
    return 1;
  }
  // Only the three values count. A record with just a new time stamp returns 0 and is not stored.
  for (int line = 0; line < 3; ++line) {
    if (record.getSupplyCurrentValue(line) != previous_dlm_dlmSupplyCurrentValueInfo.getSupplyCurrentValue(line)) {
      previous_dlm_dlmSupplyCurrentValueInfo = record;
      return 1;
    }
  }
  return 0;
}

// The flags matter most: with them at 0 the next record is reported as new whatever it holds, and
// the next configuration writes the marker again.
void dlm_compare_reset() {
  masterConfigInfo = 0;
  supplyCurrentValueConfigInfo = 0;
  previous_dlm_dlmConfigInfo = DlmConfigInfo();
  previous_dlm_dlmSupplyCurrentValueInfo = DlmSupplyCurrentValueConfigInfo();
}
