// The distribution run and the steps that every algorithm shares.
#include <algorithm>

#include "service_queue.h"

namespace {
// The phases an EV is handled on: all three, or its own.
template <typename Fn> void for_each_phase(const EvcsEvNode *ev, Fn fn) {
  for (int p = 0; p < 3; ++p) {
    if (ev->usesPhase(p))
      fn(p);
  }
}
} // namespace

// Stops at 0 instead of wrapping: 5 minus 8 gives 0. A negative b adds, so 5 minus -3 gives 8,
// which shareRounds uses to return current to a phase.
uint16_t saturating_sub(uint16_t a, int32_t b) {
  const int32_t result = static_cast<int32_t>(a) - b;
  return static_cast<uint16_t>(std::clamp<int32_t>(result, 0, 0xFFFF));
}

// Returns the index of a smallest value; ties go to the later phase, so {4, 4, 9} gives 1 and {5,
// 5, 5} gives 2.
int tightest_phase(const uint16_t r[3]) {
  if (r[0] < r[1] && r[0] < r[2])
    return 0;
  if (r[1] < r[2])
    return 1;
  return 2;
}

// Mode 0 is pure queue order. Modes 1 and 2 need DistributeMinimumCurrent first, since their
// passes read the remaining_current and all_min_fit it sets. If the list starts with VIPs, these
// are served in queue order before the others share the rest.
void EvcsServiceQueueManager::RunDLBM(uint8_t mode, EvcsEvNode *from) {
  if (ev_count == 0 || from == nullptr)
    return;
  countPhases({head, false}, ev_count_per_phase);
  if (mode == 0) {
    DlbmFifoModeWithPhase2(from);
  } else if (mode == 1 || mode == 2) {
    DistributeMinimumCurrent(from);
    if (from->getVip()) {
      DlbmFifoModeWithVip(from);
      EvcsEvNode *first_other = from;
      while (first_other != nullptr && first_other->getVip())
        first_other = first_other->getNext();
      if (first_other == nullptr)
        return;
      if (mode == 1)
        DlbmEquallyChargingModeWithVip(first_other, 0);
      else
        DlbmCombinedModeWithVip(first_other, 0);
    } else if (mode == 1) {
      DlbmEquallyChargingModeWithPhase2(from, 0);
    } else {
      DlbmCombinedModeWithPhase(from, 0);
    }
  }
  ShowServiceQueueManagerList(from);
}

// Sets no allowance; it only works out what is left per phase and whether the minimums of all
// drawing vehicles fit together. The later passes build on these two results.
int EvcsServiceQueueManager::DistributeMinimumCurrent(EvcsEvNode *from) {
  const uint16_t limit = config.getTotalCurrentLimitPerPhase();
  uint16_t r[3] = {limit, limit, limit};
  uint32_t sums[3] = {0, 0, 0};
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (ev->isDistributable() && ev->getInstantChargeCurrent(ev->mainPhase()) != 0)
      for_each_phase(ev, [&](int p) { sums[p] += ev->getInstantMinCurrent(p); });
  }
  // The fullest phase decides. At a limit of 32, five drawing vehicles with minimum 6 on one phase
  // need 30 and fit; a sixth makes it 36, and then nothing fits.
  const bool fit = *std::max_element(sums, sums + 3) <= limit;
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable())
      continue;
    const uint16_t minimum = ev->ownerMinimum();
    if (fit) {
      if (ev->getVip() || ev->getInstantChargeCurrent(ev->mainPhase()) == 0)
        continue;
      for_each_phase(ev, [&](int p) {
        // Takes off the smaller of draw and minimum: a draw of 10 with minimum 6 takes 6, a draw
        // of 4 takes 4. VIPs are left out here because fifoServe takes their minimums from the
        // same remainder later.
        r[p] = saturating_sub(r[p], std::min(ev->getInstantChargeCurrent(p), minimum));
      });
    } else {
      for_each_phase(ev, [&](int p) {
        if (ev->getInstantChargeCurrent(p) < minimum)
          r[p] = saturating_sub(r[p], ev->getInstantChargeCurrent(p));
      });
    }
  }
  all_min_fit = fit ? 1 : 0;
  std::copy(r, r + 3, remaining_current);
  return 1;
}

// Writes one value to all used phases. Changed is set on a difference but not cleared here, so an
// earlier change stays marked.
void EvcsServiceQueueManager::UpdateEvInstantAvailableCurrent(EvcsEvNode *ev, uint16_t value) {
  for_each_phase(ev, [&](int p) {
    if (ev->getInstantAvailableCurrent(p) != value)
      ev->setChanged(1);
    ev->setInstantAvailableCurrent(p, value);
  });
}

// A vehicle drawing exactly its allowance may want more, so its charge is raised by 1 for the
// calculation: 10 of 10 counts as 11. The real charge is kept in the map, and restore must follow
// before the run goes on.
void EvcsServiceQueueManager::probe(EvcsEvNode *from) {
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable())
      continue;
    const int main = ev->mainPhase();
    const uint16_t charge = ev->getInstantChargeCurrent(main);
    temp_charge_current_map[ev] = charge;
    if (ev->getInstantAvailableCurrent(main) == charge && charge != ev->getInstantMaxCurrent(main)) {
      ev->setProbed(1);
      for_each_phase(ev, [&](int p) { ev->setInstantChargeCurrent(p, ev->getInstantChargeCurrent(p) + 1); });
    }
  }
}

void EvcsServiceQueueManager::restore(EvcsEvNode *from, const uint16_t r[3], bool clearProbeGotMin) {
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    const auto saved = temp_charge_current_map.find(ev);
    if (saved == temp_charge_current_map.end())
      continue;
    for_each_phase(ev, [&](int p) { ev->setInstantChargeCurrent(p, saved->second); });
    const int main = ev->mainPhase();
    const int32_t unused = static_cast<int32_t>(ev->getInstantAvailableCurrent(main)) - saved->second;
    // More than 3 above the real charge is trimmed by 1: allowance 14 with saved charge 10 becomes
    // 13.
    if (unused > 3)
      UpdateEvInstantAvailableCurrent(ev, ev->getInstantAvailableCurrent(main) - 1);
    ev->setProbed(0);
    if (clearProbeGotMin)
      ev->setProbeGotMin(0);
  }
  // Emptied so that the next restore touches only vehicles its own probe has saved.
  temp_charge_current_map.clear();
  std::copy(r, r + 3, remaining_current);
}

// Blocks at most one vehicle per call, nearest the tail first, and returns true so that the caller
// repeats the pass. Behind VIPs the walk stops at the first VIP, so none of them is paused.
// Returning false means that nobody in reach is left below the minimum unblocked.
bool EvcsServiceQueueManager::pauseFromTail(const PassRange &range) {
  const auto ends_walk = [&](const EvcsEvNode *ev) { return ev == nullptr || (range.behindVips && ev->getVip()); };
  for (EvcsEvNode *ev = tail; !ends_walk(ev); ev = ev->getPrev()) {
    if (ev->getBlocked() || !ev->isDistributable())
      continue;
    if (ev->getInstantAvailableCurrent(ev->mainPhase()) >= ev->ownerMinimum())
      continue;
    if (!ev->isThreePhase()) {
      // A three-phase EV in front that is short of its minimum gives way first.
      for (EvcsEvNode *other = ev; !ends_walk(other); other = other->getPrev()) {
        if (!other->getBlocked() && other->getInDistribution() && other->isThreePhase() &&
            other->getInstantAvailableCurrent(0) < other->ownerMinimum()) {
          other->setBlocked(1);
          return true;
        }
      }
    }
    ev->setBlocked(1);
    return true;
  }
  return false;
}

void EvcsServiceQueueManager::countPhases(const PassRange &range, uint8_t e[3]) const {
  std::fill(e, e + 3, 0);
  for (const EvcsEvNode *ev = range.start; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable())
      continue;
    for (int p = 0; p < 3; ++p) {
      // Stops at 255, because a wrap to 0 would make shareRounds hand out the undivided remainder
      // as one share. A three-phase vehicle counts on all three phases.
      if (ev->usesPhase(p) && e[p] < 255)
        ++e[p];
    }
  }
}
