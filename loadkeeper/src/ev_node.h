/*
 * Holds what is known of one vehicle: identity, phase connection, four currents per phase and the
 * marks used while current is distributed. Stations' reports fill it through the setters, and the
 * master walks its queue through the next pointers. The phase helpers turn phase_type and phase_no
 * into the questions a distribution asks: which phases are loaded, which one to read and whether
 * the vehicle can be placed. Setters store what they are given without checking it, so callers
 * must keep values in range.
 */
#pragma once
#include <cstdint>

#include "slave_nbr_node.h"

// One vehicle: in the master's service queue, or a station's own vehicle.
class EvcsEvNode {
public:
  // Starts with this station's own maximum and effective minimum currents.
  EvcsEvNode();

  void setEvId(const uint64_t &value) { ev_id = value; }
  uint64_t getEvId() const { return ev_id; }
  void setEvType(const uint8_t &value) { ev_type = value; }
  uint8_t getEvType() const { return ev_type; }
  void setQueuePosition(const uint16_t &value) { queue_position = value; }
  uint16_t getQueuePosition() const { return queue_position; }
  void setChargingTime(const uint16_t &value) { charging_time = value; }
  uint16_t getChargingTime() const { return charging_time; }
  void setPhaseType(const uint8_t &value) { phase_type = value; }
  uint8_t getPhaseType() const { return phase_type; }
  void setPhaseNo(const uint8_t &value) { phase_no = value; }
  uint8_t getPhaseNo() const { return phase_no; }

  // For these per-phase accessors, phase must be 0 to 2, since it indexes a three-element array
  // directly.
  void setInstantChargeCurrent(int phase, const uint16_t &value) { instant_charge_current[phase] = value; }
  uint16_t getInstantChargeCurrent(int phase) const { return instant_charge_current[phase]; }
  void setInstantAvailableCurrent(int phase, const uint16_t &value) { instant_available_current[phase] = value; }
  uint16_t getInstantAvailableCurrent(int phase) const { return instant_available_current[phase]; }
  void setInstantMinCurrent(int phase, const uint16_t &value) { instant_min_current[phase] = value; }
  uint16_t getInstantMinCurrent(int phase) const { return instant_min_current[phase]; }
  void setInstantMaxCurrent(int phase, const uint16_t &value) { instant_max_current[phase] = value; }
  uint16_t getInstantMaxCurrent(int phase) const { return instant_max_current[phase]; }

  void setInDistribution(const uint8_t &value) { in_distribution = value; }
  uint8_t getInDistribution() const { return in_distribution; }
  void setBlocked(const uint8_t &value) { blocked = value; }
  uint8_t getBlocked() const { return blocked; }
  void setChanged(const uint8_t &value) { changed = value; }
  uint8_t getChanged() const { return changed; }
  void setSatisfied(const uint8_t &value) { satisfied = value; }
  uint8_t getSatisfied() const { return satisfied; }
  void setVip(const uint8_t &value) { vip = value; }
  uint8_t getVip() const { return vip; }
  void setOrder(const int32_t &value) { order = value; }
  int32_t getOrder() const { return order; }
  void setProbed(const uint8_t &value) { probed = value; }
  uint8_t getProbed() const { return probed; }
  void setShareDone(const uint8_t &value) { share_done = value; }
  uint8_t getShareDone() const { return share_done; }
  void setProbeGotMin(const uint8_t &value) { probe_got_min = value; }
  uint8_t getProbeGotMin() const { return probe_got_min; }
  void setFifoHeadroom(const uint16_t &value) { fifo_headroom = value; }
  uint16_t getFifoHeadroom() const { return fifo_headroom; }
  void setEqualHeadroom(const uint16_t &value) { equal_headroom = value; }
  uint16_t getEqualHeadroom() const { return equal_headroom; }
  void setEqualHeadroomSet(const uint8_t &value) { equal_headroom_set = value; }
  uint8_t getEqualHeadroomSet() const { return equal_headroom_set; }
  // The node has no destructor and deletes neither its owner nor its neighbours; these pointers
  // must be reset or the node removed before their targets go away.
  void setOwner(EvcsSlaveNbrNode *const &value) { owner = value; }
  EvcsSlaveNbrNode *getOwner() const { return owner; }
  void setNext(EvcsEvNode *const &value) { next = value; }
  EvcsEvNode *getNext() const { return next; }
  void setPrev(EvcsEvNode *const &value) { prev = value; }
  EvcsEvNode *getPrev() const { return prev; }

  bool isThreePhase() const { return phase_type == 1; }
  // The phase whose values stand for the vehicle: phase 0 of a three-phase one.
  int mainPhase() const { return isThreePhase() ? 0 : phase_no; }
  // Phase numbers the distribution cannot place are left out of it.
  bool isDistributable() const { return isThreePhase() ? phase_no <= 3 : phase_no <= 2; }
  // A single-phase vehicle with phase_no 1 answers true for phase 1 only, while a three-phase one
  // answers true whatever its phase_no.
  bool usesPhase(int phase) const { return isThreePhase() || phase_no == phase; }
  // The owning station's minimum; the vehicle's own when it has no owner yet.
  uint16_t ownerMinimum() const {
    // The remainder keeps the index inside the array for a phase_no that was never checked: a
    // single-phase vehicle with phase_no 5 reads element 2.
    return owner != nullptr ? owner->getMinimumCurrent() : instant_min_current[mainPhase() % 3];
  }

private:
  uint64_t ev_id = 0;
  uint8_t ev_type = 0;
  uint16_t queue_position = 0;
  uint16_t charging_time = 0;
  // Any phase_type other than 1 is handled as single-phase. The defaults of type 1 and number 3
  // describe a distributable three-phase vehicle, whereas a single-phase one with number 3 would
  // be left out.
  uint8_t phase_type = 1;
  uint8_t phase_no = 3;
  // The zeros in these four arrays do not last, as the constructor body overwrites all three
  // phases of each.
  uint16_t instant_charge_current[3] = {0, 0, 0};
  uint16_t instant_available_current[3] = {0, 0, 0};
  uint16_t instant_min_current[3] = {0, 0, 0};
  uint16_t instant_max_current[3] = {0, 0, 0};
  uint8_t in_distribution = 1;
  uint8_t blocked = 0;
  // The master sets this when a station reports the vehicle and clears it once an update has been
  // sent to that station.
  uint8_t changed = 0;
  uint8_t satisfied = 0;
  uint8_t vip = 0;
  int32_t order = 100;
  uint8_t probed = 0;
  uint8_t share_done = 0;
  uint8_t probe_got_min = 0;
  uint16_t fifo_headroom = 0;
  uint16_t equal_headroom = 0;
  uint8_t equal_headroom_set = 0;
  EvcsSlaveNbrNode *owner = nullptr;
  EvcsEvNode *next = nullptr;
  EvcsEvNode *prev = nullptr;
};
