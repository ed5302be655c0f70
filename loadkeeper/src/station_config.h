/*
 * Holds two sets of settings in memory, one for the group's distribution and one for this
 * station's charge point, along with the flags and values that go with them. Both classes only
 * store and return values: nothing is range-checked, and no field is derived from another. Each
 * set carries a valid field that starts at 0, so a reader can tell defaults from stored settings.
 * One global object of each class is shared by the program.
 */
#pragma once
#include <atomic>
#include <cstdint>

// The master's load-management settings, as the distribution reads them.
class MasterConfigFile {
public:
  void setValid(const uint8_t &value) { valid = value; }
  uint8_t getValid() const { return valid; }
  void setLoadManagement(const uint8_t &value) { load_management = value; }
  uint8_t getLoadManagement() const { return load_management; }
  void setRole(const uint8_t &value) { role = value; }
  uint8_t getRole() const { return role; }
  void setTotalCurrentLimitPerPhase(const uint16_t &value) { total_current_limit_per_phase = value; }
  uint16_t getTotalCurrentLimitPerPhase() const { return total_current_limit_per_phase; }
  void setSupplyType(const uint8_t &value) { supply_type = value; }
  uint8_t getSupplyType() const { return supply_type; }
  void setLoadManagementMode(const uint8_t &value) { load_management_mode = value; }
  uint8_t getLoadManagementMode() const { return load_management_mode; }
  void setFifoPercentage(const uint8_t &value) { fifo_percentage = value; }
  uint8_t getFifoPercentage() const { return fifo_percentage; }

private:
  // Storing other settings does not raise this; it stays 0 until setValid is called.
  uint8_t valid = 0;
  uint8_t load_management = 0;
  uint8_t role = 0;
  // Applies to each phase by itself, not to the sum of the three. Until it is set the limit reads
  // 0.
  uint16_t total_current_limit_per_phase = 0;
  uint8_t supply_type = 0;
  uint8_t load_management_mode = 0;
  uint8_t fifo_percentage = 0;
};

// This station's own charge-point parameters.
class SlaveConfigFile {
public:
  void setValid(const uint8_t &value) { valid = value; }
  uint8_t getValid() const { return valid; }
  void setSerialNumber(const uint64_t &value) { serial_number = value; }
  uint64_t getSerialNumber() const { return serial_number; }
  void setChargePointStatus(const uint8_t &value) { charge_point_status = value; }
  uint8_t getChargePointStatus() const { return charge_point_status; }
  void setNumberOfPhases(const uint8_t &value) { number_of_phases = value; }
  uint8_t getNumberOfPhases() const { return number_of_phases; }
  void set1pMin(const uint16_t &value) { one_phase_min = value; }
  uint16_t get1pMin() const { return one_phase_min; }
  void set3pMin(const uint16_t &value) { three_phase_min = value; }
  uint16_t get3pMin() const { return three_phase_min; }
  // Stored as given: changing the one-phase minimum, the three-phase minimum or the number of
  // phases does not update it, so set it again after such a change.
  void setEffectiveMin(const uint16_t &value) { effective_min = value; }
  uint16_t getEffectiveMin() const { return effective_min; }
  void setMax(const uint16_t &value) { max = value; }
  uint16_t getMax() const { return max; }
  void setStep(const uint16_t &value) { step = value; }
  uint16_t getStep() const { return step; }
  void setCpMode(const uint8_t &value) { cp_mode = value; }
  uint8_t getCpMode() const { return cp_mode; }
  // One byte wide, unlike the 16-bit minimum, maximum and step, so a value above 255 would lose
  // its high bits on the way in.
  void setOfflineChargingCurrent(const uint8_t &value) { offline_charging_current = value; }
  uint8_t getOfflineChargingCurrent() const { return offline_charging_current; }
  // The phase is an array index from 0 to 2 and is not checked; callers that count phases from 1
  // must subtract 1 first.
  void setPhaseConnectionSequence(int phase, const uint8_t &value) { phase_connection_sequence[phase] = value; }
  uint8_t getPhaseConnectionSequence(int phase) const { return phase_connection_sequence[phase]; }
  void setVip(const uint8_t &value) { vip = value; }
  uint8_t getVip() const { return vip; }

private:
  uint8_t valid = 0;
  uint64_t serial_number = 0;
  uint8_t charge_point_status = 0;
  uint8_t number_of_phases = 0;
  uint16_t one_phase_min = 0;
  uint16_t three_phase_min = 0;
  uint16_t effective_min = 0;
  uint16_t max = 0;
  uint16_t step = 0;
  uint8_t cp_mode = 0;
  uint8_t offline_charging_current = 0;
  // Starts as the straight order, where each index holds its own number: index 2 gives 2.
  uint8_t phase_connection_sequence[3] = {0, 1, 2};
  uint8_t vip = 0;
};

extern MasterConfigFile config_file;
extern SlaveConfigFile slave_config_file;
// Flags set on one thread and read on another.
extern std::atomic<uint8_t> slave_config_status; // 1 once the own parameters arrived
extern uint16_t slave_ev_available_current; // the master's allowance for the own vehicle, A
extern uint8_t device_status;             // 0 master, 1 slave; under critical section 7
extern std::atomic<uint8_t> slave_group_config_update_needed;
