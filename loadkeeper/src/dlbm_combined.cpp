// Combined mode: part of what the minimum pass left is shared equally, the
// rest tops vehicles up in queue order.
#include <algorithm>

#include "service_queue.h"

namespace {
// Caps the equal headroom, the FIFO headroom and their sum.
const uint16_t kMaxHeadroom = 3;
}

void EvcsServiceQueueManager::DlbmCombinedModeWithPhase(EvcsEvNode *from, uint8_t rerun) {
  combinedPass({from, false}, rerun);
}

void EvcsServiceQueueManager::DlbmCombinedModeWithVip(EvcsEvNode *start, uint8_t rerun) {
  combinedPass({start, true}, rerun);
}

// Splits remaining_current into f, which tops vehicles up in list order, and r, which is shared
// equally first. remaining_current itself stays untouched until restore, so a rerun splits the
// same amounts again.
void EvcsServiceQueueManager::combinedPass(const PassRange &range, uint8_t rerun) {
  // A percentage above 100 would leave the equal part negative.
  fifo_percentage = std::min<uint8_t>(config.getFifoPercentage(), 100);
  uint16_t f[3];
  ShareState state;
  for (int p = 0; p < 3; ++p) {
    // Rounded down, with the rest going to the equal part: 50 percent of 25 gives f = 12 and r =
    // 13.
    f[p] = static_cast<uint16_t>(uint32_t(fifo_percentage) * remaining_current[p] / 100);
    state.r[p] = remaining_current[p] - f[p];
  }
  // Only the first pass probes. Probing again would save the already raised charges over the real
  // ones, and restore would then write back wrong values.
  if (rerun == 0)
    probe(range.start);
  state.done = startPass(range, rerun, Flavour::Combined);
  countPhases(range, state.e);
  shareRounds(range, state, Flavour::Combined);
  applyCombinedExpansionCurrentForEqual(range.start, state.r);
  roundRobin(range, state.r, Flavour::Combined);

  for (EvcsEvNode *ev = range.start; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable())
      continue;
    if (ev->getBlocked()) {
      ev->setSatisfied(0);
      continue;
    }
    int k = 0;
    const uint16_t a = topUp(ev, f, k);
    const uint16_t maximum = ev->getInstantMaxCurrent(k);
    uint16_t headroom = 0;
    if (ev->getSatisfied() && !ev->getProbeGotMin()) {
      // The headroom never passes the maximum: with a = 10, f = 2 and maximum 11 it is 1; with a =
      // 30, f = 5 and maximum 32 it is 2.
      if (f[k] < kMaxHeadroom)
        headroom = a + f[k] < maximum ? f[k] : saturating_sub(maximum, a);
      else if (a + kMaxHeadroom >= maximum)
        headroom = saturating_sub(maximum, a);
      else if (range.behindVips || ev->getInstantChargeCurrent(k) >= ev->ownerMinimum())
        headroom = kMaxHeadroom;
    }
    ev->setFifoHeadroom(headroom);
    const uint16_t total = std::min<uint16_t>(ev->getEqualHeadroom() + headroom, kMaxHeadroom);
    // The sum of both headrooms must not lift the vehicle above its maximum.
    UpdateEvInstantAvailableCurrent(ev, std::min<uint16_t>(a + total, std::max(maximum, a)));
  }

  // Each rerun has one more vehicle blocked, and startPass keeps it blocked when rerun is 1, so
  // the recursion ends once nobody is short.
  if (pauseFromTail(range)) {
    combinedPass(range, 1);
    return;
  }
  uint16_t left[3];
  for (int p = 0; p < 3; ++p)
    left[p] = f[p] + state.r[p];
  restore(range.start, left, false);
}

// Only records the headroom; combinedPass adds it to the allowance later, and q is not reduced.
// The EqualHeadroomSet flag lets a vehicle be handled once per pass, although shareRounds calls
// this repeatedly. With q = 5, allowance 14 and maximum 16 the step is 3, but the headroom becomes
// 2.
void EvcsServiceQueueManager::applyCombinedExpansionCurrentForEqual(EvcsEvNode *from, const uint16_t q[3]) {
  for (EvcsEvNode *ev = from; ev != nullptr; ev = ev->getNext()) {
    if (!ev->isDistributable() || ev->getEqualHeadroomSet() || ev->getInDistribution() || ev->getBlocked() ||
        ev->getInstantChargeCurrent(ev->mainPhase()) < ev->ownerMinimum())
      continue;
    const int k = ev->isThreePhase() ? tightest_phase(q) : ev->mainPhase();
    const uint16_t step = std::min<uint16_t>(q[k], kMaxHeadroom);
    const uint16_t allowance = ev->getInstantAvailableCurrent(k);
    const uint16_t maximum = ev->getInstantMaxCurrent(k);
    if (step == 0)
      ev->setEqualHeadroom(0);
    else
      ev->setEqualHeadroom(allowance + step < maximum ? step : saturating_sub(maximum, allowance));
    ev->setEqualHeadroomSet(1);
  }
}
