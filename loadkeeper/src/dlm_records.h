/*
 * Defines the station's records in two forms: classes with std::string texts for use inside the
 * process, and plain structures with fixed arrays for the queues. The to_post functions lead from
 * the first form to the second. The alarm record exists only in the plain form, because its bytes
 * are also the link format. The compare functions tell whether a new record differs from the last
 * one accepted.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the station agent tells the load manager on the bus.

class DlmConfigInfo {
public:
  void setLoadManagment(const uint32_t &value) { LoadManagment = value; }
  uint32_t getLoadManagment() const { return LoadManagment; }
  void setCpRole(const uint32_t &value) { CpRole = value; }
  uint32_t getCpRole() const { return CpRole; }
  void setTotalCurrentLimitPerPhase(const uint32_t &value) { TotalCurrentLimitPerPhase = value; }
  uint32_t getTotalCurrentLimitPerPhase() const { return TotalCurrentLimitPerPhase; }
  void setSupplyType(const uint32_t &value) { SupplyType = value; }
  uint32_t getSupplyType() const { return SupplyType; }
  void setLoadManagementMode(const uint32_t &value) { LoadManagementMode = value; }
  uint32_t getLoadManagementMode() const { return LoadManagementMode; }
  void setFifoPercentage(const uint32_t &value) { FifoPercentage = value; }
  uint32_t getFifoPercentage() const { return FifoPercentage; }

  // Compares all six fields; the master compare function uses it to find changes.
  bool operator==(const DlmConfigInfo &other) const;

private:
  // These defaults stand until a setter is called, and dlm_compare_reset brings the previous
  // record back to them.
  uint32_t LoadManagment = 1;
  uint32_t CpRole = 1;
  uint32_t TotalCurrentLimitPerPhase = 0;
  uint32_t SupplyType = 0;
  uint32_t LoadManagementMode = 0;
  uint32_t FifoPercentage = 0;
};

// Holds strings that manage their own memory, so its bytes must not be queued directly; to_post
// makes the plain copy.
class DlmSlaveConfigInfo {
public:
  void setSerialNumber(const std::string &value) { SerialNumber = value; }
  const std::string &getSerialNumber() const { return SerialNumber; }
  void setNumberOfPhases(const uint32_t &value) { NumberOfPhases = value; }
  uint32_t getNumberOfPhases() const { return NumberOfPhases; }
  void set1pmin(const uint32_t &value) { OnePhaseMin = value; }
  uint32_t get1pmin() const { return OnePhaseMin; }
  void set3pmin(const uint32_t &value) { ThreePhaseMin = value; }
  uint32_t get3pmin() const { return ThreePhaseMin; }
  void setMax(const uint32_t &value) { Max = value; }
  uint32_t getMax() const { return Max; }
  void setStep(const uint32_t &value) { Step = value; }
  uint32_t getStep() const { return Step; }
  void setCpMode(const std::string &value) { CpMode = value; }
  const std::string &getCpMode() const { return CpMode; }

private:
  std::string SerialNumber;
  uint32_t NumberOfPhases = 0;
  uint32_t OnePhaseMin = 0;
  uint32_t ThreePhaseMin = 0;
  uint32_t Max = 0;
  uint32_t Step = 0;
  std::string CpMode;
};

class DlmCurrentValueConfigInfo {
public:
  void setCurrentTimestamp(const std::string &value) { CurrentTimestamp = value; }
  const std::string &getCurrentTimestamp() const { return CurrentTimestamp; }
  // Phase index 0-2 stands for P1-P3.
  void setCurrentValue(int phase, const uint32_t &value) { CurrentValue[phase] = value; }
  // The index is not checked, so the caller must keep it within 0-2.
  uint32_t getCurrentValue(int phase) const { return CurrentValue[phase]; }
  void setCurrentPhase(int phase, const std::string &value) { CurrentPhase[phase] = value; }
  const std::string &getCurrentPhase(int phase) const { return CurrentPhase[phase]; }

private:
  std::string CurrentTimestamp;
  // All phases read 32 until a value has been set.
  uint32_t CurrentValue[3] = {32, 32, 32};
  std::string CurrentPhase[3] = {"P1", "P2", "P3"};
};

// Its values are signed, unlike those of DlmCurrentValueConfigInfo, so a negative reading is kept
// as it is. It has no plain counterpart among the post structures.
class DlmSupplyCurrentValueConfigInfo {
public:
  void setSupplyCurrentTimestamp(const std::string &value) { SupplyCurrentTimestamp = value; }
  const std::string &getSupplyCurrentTimestamp() const { return SupplyCurrentTimestamp; }
  // Line index 0-2 stands for L1-L3.
  void setSupplyCurrentValue(int line, const int32_t &value) { SupplyCurrentValue[line] = value; }
  // As with the phases above, the index must be 0-2. The supply compare function reads all three
  // lines through this.
  int32_t getSupplyCurrentValue(int line) const { return SupplyCurrentValue[line]; }
  void setSupplyCurrentLine(int line, const std::string &value) { SupplyCurrentLine[line] = value; }
  const std::string &getSupplyCurrentLine(int line) const { return SupplyCurrentLine[line]; }

private:
  std::string SupplyCurrentTimestamp;
  // The previous record starts with the same 32s, which is why the compare function needs its own
  // flag to recognise a first reading of 32.
  int32_t SupplyCurrentValue[3] = {32, 32, 32};
  std::string SupplyCurrentLine[3] = {"L1", "L2", "L3"};
};

// Wraps a single signed byte that is 0 until a status has been set.
class DlmSlaveCpInfo {
public:
  void setChargePointStatus(const int8_t &value) { ChargePointStatus = value; }
  int8_t getChargePointStatus() const { return ChargePointStatus; }

private:
  int8_t ChargePointStatus = 0;
};

// The numbers are written out and the width is fixed at 32 bits, the same as alarm_id. Inserting a
// value in the middle would change the meaning of the numbers after it.
enum DlmAlarmType : uint32_t { tcpErr = 0, udpErr = 1, ipAddrErr = 2, jsonMsgErr = 3, dlbmStart = 4, dlbmStop = 5 };

// Plain 48-byte record: queued as it stands and sent unchanged on the station link.
struct DlmAlarmInfo {
  uint32_t role;
  uint32_t alarm_id;
  uint32_t detail;
  // Four fields of 4 bytes fill offsets 0-15, so the 8-byte serial number lands on its natural
  // boundary at 16 without hidden padding.
  uint32_t unused0;
  uint64_t serial_number;
  char timestamp[20];
  // The time stamp ends at offset 44, and these 4 bytes complete the 48. Left out, the compiler
  // would add padding of the same size whose content nobody sets.
  uint32_t unused1;
};
// These checks stop the build if a changed field moves the layout, since the bytes are sent as
// they stand.
static_assert(sizeof(DlmAlarmInfo) == 48, "alarm record is 48 bytes");
static_assert(offsetof(DlmAlarmInfo, serial_number) == 16, "serial at offset 16");
static_assert(offsetof(DlmAlarmInfo, timestamp) == 24, "time stamp at offset 24");

// Plain-data copies posted to the process queues; texts as fixed arrays.
struct DlmConfigInfoPost {
  // to_post fills these fields by position, so a new order here needs the same order there.
  uint32_t load_managment;
  uint32_t cp_role;
  uint32_t total_current_limit_per_phase;
  uint32_t supply_type;
  uint32_t load_management_mode;
  uint32_t fifo_percentage;
};

// Contains no pointers, so a byte copy in a queue is complete and does not depend on the source
// record's lifetime.
struct DlmSlaveConfigInfoPost {
  // Takes 23 characters and the final zero; to_post cuts off anything longer.
  char serial_number[24];
  uint32_t number_of_phases;
  uint32_t one_phase_min;
  uint32_t three_phase_min;
  uint32_t max;
  uint32_t step;
  // Takes 31 characters and the final zero.
  char cp_mode[32];
};

struct DlmCurrentValueConfigInfoPost {
  char timestamp[32];
  uint32_t current_value[3];
  // One name per phase, at most 7 characters each; the default "P1" fits easily.
  char current_phase[3][8];
};

// The results are independent copies, so the record may change as soon as the call returns.
DlmConfigInfoPost to_post(const DlmConfigInfo &record);
DlmSlaveConfigInfoPost to_post(const DlmSlaveConfigInfo &record);
DlmCurrentValueConfigInfoPost to_post(const DlmCurrentValueConfigInfo &record);

extern DlmConfigInfo dlm_dlmConfigInfo;
extern DlmSlaveConfigInfo dlm_dlmSlaveConfigInfo;
extern DlmCurrentValueConfigInfo dlm_dlmCurrentValueInfo;
extern DlmSupplyCurrentValueConfigInfo dlm_dlmSupplyCurrentValueInfo;
extern DlmSlaveCpInfo dlm_dlmSlaveCpInfo;
extern DlmAlarmInfo dlm_alarm_info_file; // the master's last received alarm

// Change detectors: 1 when the record is new or changed, else 0.
int dlm_config_setting_master_compare(const DlmConfigInfo &record);
// Calling it changes state: a differing record becomes the new reference, so the same record
// passed twice gives 1 and then 0 at most. Call it once per reading and keep the result.
int dlm_config_setting_supply_current_value_compare(const DlmSupplyCurrentValueConfigInfo &record);
// Back to the state at program start (first value not yet seen).
void dlm_compare_reset();
// The references of the two compare functions. Writing to them elsewhere changes what the next
// comparison reports.
extern DlmConfigInfo previous_dlm_dlmConfigInfo;
extern DlmSupplyCurrentValueConfigInfo previous_dlm_dlmSupplyCurrentValueInfo;
