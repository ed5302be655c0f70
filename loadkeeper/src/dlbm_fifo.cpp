// First come, first served: minimums in queue order, then what each draws beyond it.
#include <algorithm>

#include "service_queue.h"

// Starts from the full limit, not from remaining_current, because RunDLBM calls it without the
// minimum pass before it.
void EvcsServiceQueueManager::DlbmFifoModeWithPhase2(EvcsEvNode *from) {
  const uint16_t limit = config.getTotalCurrentLimitPerPhase();
  uint16_t r[3] = {limit, limit, limit};
  // What EVs below their minimum draw stays free for them.
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable())
      continue;
    for (int p = 0; p < 3; ++p) {
      if (ev->usesPhase(p) && ev->getInstantChargeCurrent(p) < ev->ownerMinimum())
        r[p] = saturating_sub(r[p], ev->getInstantChargeCurrent(p));
    }
  }
  probe(from);
  fifoServe(from, nullptr, r);
  restore(from, r, true);
}

// Serves the leading VIPs from what the minimum pass left. restore then stores the rest in
// remaining_current, where the pass for the other vehicles picks it up.
void EvcsServiceQueueManager::DlbmFifoModeWithVip(EvcsEvNode *from) {
  uint16_t r[3];
  std::copy(remaining_current, remaining_current + 3, r);
  const EvcsEvNode *first_other = from;
  while (first_other != nullptr && first_other->getVip())
    first_other = first_other->getNext();
  probe(from);
  fifoServe(from, first_other, r);
  restore(from, r, true);
}

// Walks the range twice: first each vehicle gets its minimum or nothing, then those not blocked
// are topped up towards their charge. The minimums must all be settled first, or an early
// vehicle's top-up could use up a later one's minimum.
void EvcsServiceQueueManager::fifoServe(EvcsEvNode *from, const EvcsEvNode *stop, uint16_t r[3]) {
  uint16_t position = 1;
  for (EvcsEvNode *ev = from; ev != stop; ev = ev->getNext()) {
    ev->setInDistribution(1);
    ev->setSatisfied(0);
    ev->setQueuePosition(position++);
    if (!ev->isDistributable()) {
      ev->setBlocked(1);
      continue;
    }
    const uint16_t minimum = ev->ownerMinimum();
    // A vehicle that draws less than its minimum is blocked, and so is one with too little left on
    // any phase it uses. With r = {20, 5, 20} and minimum 6 a three-phase vehicle is blocked,
    // while a later one on the first phase can still be served.
    bool short_of_minimum = ev->getInstantChargeCurrent(ev->mainPhase()) < minimum;
    for (int p = 0; p < 3; ++p) {
      if (ev->usesPhase(p) && r[p] < minimum)
        short_of_minimum = true;
    }
    const uint16_t given = short_of_minimum ? 0 : minimum;
    ev->setBlocked(short_of_minimum ? 1 : 0);
    if (!short_of_minimum)
      ev->setProbeGotMin(ev->getProbed());
    UpdateEvInstantAvailableCurrent(ev, given);
    for (int p = 0; p < 3; ++p) {
      if (ev->usesPhase(p))
        r[p] = saturating_sub(r[p], given);
    }
  }

  for (EvcsEvNode *ev = from; ev != stop; ev = ev->getNext()) {
    if (ev->getBlocked()) {
      ev->setSatisfied(0);
      continue;
    }
    int k = 0;
    const uint16_t a = topUp(ev, r, k);
    if (!ev->getSatisfied() || ev->getProbeGotMin()) {
      UpdateEvInstantAvailableCurrent(ev, a);
      continue;
    }
    // The headroom goes on top without being taken from r: a = 10, r = 2 and maximum 16 give 12.
    const uint16_t headroom = std::min<uint16_t>(r[k], 3);
    const uint16_t maximum = ev->getInstantMaxCurrent(k);
    UpdateEvInstantAvailableCurrent(ev, a + headroom < maximum ? a + headroom : maximum);
  }
}

// Takes the missing current from r and returns the new allowance without storing it, so the caller
// must write it. k tells the caller which phase then limits the headroom. Charge 16, allowance 6
// and 7 free return 13; with 12 free it returns 16 and sets Satisfied.
uint16_t EvcsServiceQueueManager::topUp(EvcsEvNode *ev, uint16_t r[3], int &k) {
  const int main = ev->mainPhase();
  const uint16_t charge = ev->getInstantChargeCurrent(main);
  const uint16_t allowance = ev->getInstantAvailableCurrent(main);
  uint16_t want = saturating_sub(charge, allowance);
  const uint16_t free_current = ev->isThreePhase() ? *std::min_element(r, r + 3) : r[main];
  if (want > free_current)
    want = free_current;
  else if (allowance + want == charge)
    ev->setSatisfied(1);
  for (int p = 0; p < 3; ++p) {
    if (ev->usesPhase(p))
      r[p] = saturating_sub(r[p], want);
  }
  k = ev->isThreePhase() ? tightest_phase(r) : main;
  // A phase with nothing left clears Satisfied even for a fully supplied vehicle, and the callers
  // then add no FIFO headroom.
  if (r[k] == 0)
    ev->setSatisfied(0);
  return allowance + want;
}
