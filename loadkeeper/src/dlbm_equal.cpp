// Equal share: what the minimum pass left is shared out evenly per phase.
#include <algorithm>

#include "service_queue.h"

void EvcsServiceQueueManager::DlbmEquallyChargingModeWithPhase2(EvcsEvNode *from, uint8_t rerun) {
  equalPass({from, false}, rerun);
}

void EvcsServiceQueueManager::DlbmEquallyChargingModeWithVip(EvcsEvNode *start, uint8_t rerun) {
  equalPass({start, true}, rerun);
}

// Runs the shared steps in a fixed order: startPass sets the flags, shareRounds and roundRobin
// spend r, then pauseFromTail may block one vehicle and force a new pass. Only a pass without a
// new block reaches restore, which puts the probed charges back.
void EvcsServiceQueueManager::equalPass(const PassRange &range, uint8_t rerun) {
  if (rerun == 0)
    probe(range.start);
  ShareState state;
  state.done = startPass(range, rerun, Flavour::Equal);
  countPhases(range, state.e);
  std::copy(remaining_current, remaining_current + 3, state.r);
  shareRounds(range, state, Flavour::Equal);
  applyEqualExpansionCurrent(range.start, state.r);
  roundRobin(range, state.r, Flavour::Equal);
  if (pauseFromTail(range))
    equalPass(range, 1);
  else
    restore(range.start, state.r, false);
}

// Lifts vehicles that shareRounds has filled a little above their charge. Setting Satisfied at the
// end keeps later calls in the same pass from lifting them again. The headroom is not taken from
// r.
void EvcsServiceQueueManager::applyEqualExpansionCurrent(EvcsEvNode *from, const uint16_t r[3]) {
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable() || ev->getSatisfied() || ev->getInDistribution() || ev->getBlocked() ||
        ev->getInstantChargeCurrent(ev->mainPhase()) < ev->ownerMinimum())
      continue;
    const int k = ev->isThreePhase() ? tightest_phase(r) : ev->mainPhase();
    const uint16_t headroom = std::min<uint16_t>(r[k], 3);
    const uint16_t allowance = ev->getInstantAvailableCurrent(k);
    const uint16_t maximum = ev->getInstantMaxCurrent(k);
    if (headroom == 0) {
      ev->setEqualHeadroom(0);
    } else if (allowance + headroom < maximum) {
      // With charge and allowance 10, 2 left and maximum 16, the allowance becomes 12. With
      // allowance 15 and 5 left it stops at the maximum of 16, and the recorded headroom is 1.
      UpdateEvInstantAvailableCurrent(ev, ev->getInstantChargeCurrent(k) + headroom);
      ev->setEqualHeadroom(headroom);
    } else {
      UpdateEvInstantAvailableCurrent(ev, maximum);
      ev->setEqualHeadroom(saturating_sub(maximum, allowance));
    }
    ev->setSatisfied(1);
  }
}
