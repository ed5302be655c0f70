#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "ev_node.h"
#include "station_config.h"
#include "working_parameters.h"

// Order the next VIP vehicle receives; grows with every VIP arrival of the run.
extern int32_t vip_previous_index;

// One vehicle per station of a group, whose tables hold 32 stations.
constexpr int kMaxQueuedVehicles = 32;

// The master's queue of vehicles and the distribution of the supply over it.
// The head is served first. Used under the master-node lock only.
class EvcsServiceQueueManager {
public:
  explicit EvcsServiceQueueManager(const MasterConfigFile &config);
  ~EvcsServiceQueueManager();
  EvcsServiceQueueManager(const EvcsServiceQueueManager &) = delete;
  EvcsServiceQueueManager &operator=(const EvcsServiceQueueManager &) = delete;

  EvcsEvNode *getHead() const { return head; }
  EvcsEvNode *getTail() const { return tail; }
  uint16_t getEvCount() const { return ev_count; }
  uint8_t getEvCountPerPhase(int phase) const { return ev_count_per_phase[phase]; }
  void setRemainingCurrent(int phase, const uint16_t &value) { remaining_current[phase] = value; }
  uint16_t getRemainingCurrent(int phase) const { return remaining_current[phase]; }
  void setFifoPercentage(const uint8_t &value) { fifo_percentage = value; }
  uint8_t getFifoPercentage() const { return fifo_percentage; }
  void setAllMinFit(const uint8_t &value) { all_min_fit = value; }
  uint8_t getAllMinFit() const { return all_min_fit; }

  // Seams: the mirror file, the queue log file and the clock (seconds since the epoch).
  void setWorkingParameterFile(WorkingParameterFile *const &value) { file = value; }
  WorkingParameterFile *getWorkingParameterFile() const { return file; }
  void setQueueLogPath(const std::string &value) { queue_log_path = value; }
  const std::string &getQueueLogPath() const { return queue_log_path; }
  void setClock(const std::function<int64_t()> &value) { clock = value; }

  // Queue operations. AddToEnd refuses (0) a vehicle beyond kMaxQueuedVehicles.
  int AddToEnd(EvcsEvNode *ev, uint8_t vip, uint8_t write_row);
  int AddToStart(EvcsEvNode *ev, uint8_t write_row);
  void insert(EvcsEvNode *from, EvcsEvNode *ev, int32_t order);
  void bubbleSort(EvcsEvNode *from);
  EvcsEvNode *swap_linl_list(EvcsEvNode *a, EvcsEvNode *b);
  void Remove(EvcsEvNode *ev);
  void UpdateNumOfEvPerPhase(uint8_t phase_no, uint8_t op);
  void slave_parameters_config_write_file(const EvcsEvNode *ev, uint8_t vip, int32_t vehicle_row);
  void slave_parameters_config_delete_file(const EvcsEvNode *ev, uint8_t vip);
  void ShowServiceQueueManagerList(const EvcsEvNode *from) const;
  void printlist(const EvcsEvNode *from) const;

  // One distribution run and its shared steps.
  void RunDLBM(uint8_t mode, EvcsEvNode *from);
  int DistributeMinimumCurrent(EvcsEvNode *from);
  void UpdateEvInstantAvailableCurrent(EvcsEvNode *ev, uint16_t value);

  void DlbmFifoModeWithPhase2(EvcsEvNode *from);
  void DlbmFifoModeWithVip(EvcsEvNode *from);
  void DlbmEquallyChargingModeWithPhase2(EvcsEvNode *from, uint8_t rerun);
  void DlbmEquallyChargingModeWithVip(EvcsEvNode *start, uint8_t rerun);
  void applyEqualExpansionCurrent(EvcsEvNode *from, const uint16_t r[3]);
  void DlbmCombinedModeWithPhase(EvcsEvNode *from, uint8_t rerun);
  void DlbmCombinedModeWithVip(EvcsEvNode *start, uint8_t rerun);
  void applyCombinedExpansionCurrentForEqual(EvcsEvNode *from, const uint16_t q[3]);

private:
  enum class Flavour { Equal, Combined };
  // Where a pass begins and whether a VIP block stands before it.
  struct PassRange {
    EvcsEvNode *start;
    bool behindVips;
  };
  struct ShareState {
    uint16_t r[3];
    uint8_t e[3];
    unsigned done;
  };

  int64_t now() const { return clock(); }
  bool findRestoredRow(uint64_t ev_id, int64_t t, int32_t &vehicle_row) const;
  void linkAtTail(EvcsEvNode *ev);
  // FIFO passes: minimum pass and expansion over [from, stop).
  void fifoServe(EvcsEvNode *from, const EvcsEvNode *stop, uint16_t r[3]);
  // Gives the EV what it draws beyond its allowance as far as r allows and
  // takes it from r; the new allowance, and in k the phase that bounds its headroom.
  uint16_t topUp(EvcsEvNode *ev, uint16_t r[3], int &k);
  void probe(EvcsEvNode *from);
  void restore(EvcsEvNode *from, const uint16_t r[3], bool clearProbeGotMin);
  // Pauses one vehicle from the tail; true when one was paused.
  bool pauseFromTail(const PassRange &range);
  void shareRounds(const PassRange &range, ShareState &state, Flavour flavour);
  void roundRobin(const PassRange &range, uint16_t r[3], Flavour flavour);
  void countPhases(const PassRange &range, uint8_t e[3]) const;
  void equalPass(const PassRange &range, uint8_t rerun);
  void combinedPass(const PassRange &range, uint8_t rerun);
  // Numbers the vehicles of a pass from first_position and starts each afresh;
  // returns the number of vehicles that take no share.
  unsigned startPass(const PassRange &range, uint8_t rerun, Flavour flavour);

  const MasterConfigFile &config;
  EvcsEvNode *head = nullptr;
  EvcsEvNode *tail = nullptr;
  uint16_t ev_count = 0;
  uint8_t ev_count_per_phase[3] = {0, 0, 0};
  uint16_t remaining_current[3];
  uint8_t fifo_percentage;
  uint8_t all_min_fit = 0;
  // Charge currents before the probe, for the length of one pass.
  std::map<const EvcsEvNode *, uint16_t> temp_charge_current_map;

  WorkingParameterFile *file = &working_parameter_file;
  std::string queue_log_path = "/var/lib/holmak/EvcsServiceQueueManagerLog.txt";
  std::function<int64_t()> clock;
};

// The phase with the least current left; ties go to the higher phase.
int tightest_phase(const uint16_t r[3]);
// a - b, at least 0.
uint16_t saturating_sub(uint16_t a, int32_t b);
