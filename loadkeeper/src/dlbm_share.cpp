// Steps of the equal share that the equal and the combined modes both use.
#include <algorithm>
#include <array>

#include "service_queue.h"

// Prepares the flags and starting allowances, and returns how many vehicles need no share.
// shareRounds compares that count with ev_count, which covers the whole list, so vehicles in front
// of the range count as done: two VIPs ahead give 2, and the first position is 3.
unsigned EvcsServiceQueueManager::startPass(const PassRange &range, uint8_t rerun, Flavour flavour) {
  unsigned vips_before = 0;
  for (const EvcsEvNode *ev = head; ev != nullptr && ev != range.start; ev = ev->getNext())
    ++vips_before;
  unsigned done = vips_before;
  uint16_t position = static_cast<uint16_t>(vips_before + 1);
  for (EvcsEvNode *ev = range.start; ev != nullptr; ev = ev->getNext()) {
    ev->setQueuePosition(position++);
    // A rerun leaves out vehicles that pauseFromTail has blocked; on a first pass an old block is
    // lifted further down.
    if (!ev->isDistributable() || (rerun == 1 && ev->getBlocked())) {
      if (ev->isDistributable())
        UpdateEvInstantAvailableCurrent(ev, 0);
      ev->setInDistribution(0);
      ev->setShareDone(1);
      if (flavour == Flavour::Combined) {
        ev->setSatisfied(0);
        ev->setEqualHeadroom(0);
        ev->setFifoHeadroom(0);
      }
      if (range.behindVips)
        ev->setChanged(1);
      ++done;
      continue;
    }
    ev->setInDistribution(1);
    ev->setShareDone(0);
    ev->setBlocked(0);
    if (flavour == Flavour::Equal) {
      // Counting a probed vehicle as satisfied keeps applyEqualExpansionCurrent from giving it
      // headroom. The combined mode gets the same effect through EqualHeadroomSet.
      ev->setSatisfied(ev->getProbed());
    } else {
      ev->setSatisfied(0);
      ev->setEqualHeadroomSet(ev->getProbed());
      ev->setProbeGotMin(ev->getProbed());
      ev->setEqualHeadroom(0);
      ev->setFifoHeadroom(0);
    }
    uint16_t initial = 0;
    // If all minimums fit, vehicles start at their minimum and the rounds move them on from there;
    // otherwise they start at 0 and must reach the minimum through shares.
    if (all_min_fit == 1) {
      initial = flavour == Flavour::Equal ? ev->getInstantMinCurrent(0) : ev->ownerMinimum();
      ev->setChanged(1);
    }
    for (int p = 0; p < 3; ++p)
      ev->setInstantAvailableCurrent(p, initial);
  }
  return done;
}

// Gives out r in rounds. In each round the phases are served from the smallest share to the
// largest, and filled vehicles drop out, so the next round divides what is left among fewer. It
// ends when all shares are 0, everybody is done or nothing moved.
void EvcsServiceQueueManager::shareRounds(const PassRange &range, ShareState &state, Flavour flavour) {
  uint16_t *r = state.r;
  uint8_t *e = state.e;
  // Whole numbers only: 20 among 3 gives 6 each, and the 2 left over are for roundRobin. With no
  // vehicle on the phase the remainder is returned as it is, which avoids a division by zero.
  const auto share_of = [&](int p) -> uint16_t { return e[p] != 0 ? r[p] / e[p] : r[p]; };
  for (;;) {
    const std::array<uint16_t, 3> shares = {share_of(0), share_of(1), share_of(2)};
    if ((shares[0] == 0 && shares[1] == 0 && shares[2] == 0) || state.done >= ev_count)
      return;
    std::array<int, 3> order = {0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return shares[a] < shares[b]; });
    // Counts who is still to be served in this round; a phase that reaches 0 is skipped.
    uint8_t c[3] = {e[0], e[1], e[2]};
    const ShareState before = state;
    bool served = false;
    for (const int q : order) {
      if (flavour == Flavour::Equal)
        applyEqualExpansionCurrent(range.start, r);
      else
        applyCombinedExpansionCurrentForEqual(range.start, r);
      if (c[q] == 0)
        continue;
      // Worked out again because phases served earlier in this round may have changed r and e.
      const uint16_t s = share_of(q);
      for (EvcsEvNode *ev = range.start; ev != nullptr; ev = ev->getNext()) {
        if (!ev->isDistributable())
          continue;
        if (ev->getShareDone()) {
          if (flavour == Flavour::Combined)
            ev->setSatisfied(1);
          continue;
        }
        const bool three_phase = ev->isThreePhase();
        // Three-phase vehicles are served with the first phase of the round, which has the
        // smallest share, and only once per round. Single-phase ones wait for their own phase.
        if (three_phase ? served : ev->getPhaseNo() != q)
          continue;
        const int main = ev->mainPhase();
        const uint16_t allowance = ev->getInstantAvailableCurrent(main);
        const uint16_t charge = ev->getInstantChargeCurrent(main);
        int32_t given = s;
        int32_t a = allowance + s;
        if (a < charge) {
          // A share of 0 cannot bring it further, so it is closed short of its charge.
          // InDistribution stays set, which rules out equal headroom.
          if (s == 0) {
            ev->setShareDone(1);
            ++state.done;
          }
        } else {
          // Filled; given is negative when it draws less than it started with.
          given = static_cast<int32_t>(charge) - allowance;
          a = charge;
          ev->setInDistribution(0);
          ev->setShareDone(1);
          if (flavour == Flavour::Combined)
            ev->setSatisfied(1);
          for (int p = 0; p < 3; ++p) {
            if (ev->usesPhase(p) && e[p] > 0)
              --e[p];
          }
          ++state.done;
        }
        for (int p = 0; p < 3; ++p) {
          if (!ev->usesPhase(p))
            continue;
          r[p] = saturating_sub(r[p], given);
          if (c[p] > 0)
            --c[p];
        }
        UpdateEvInstantAvailableCurrent(ev, static_cast<uint16_t>(a));
      }
      served = true;
    }
    // A round that moves nothing would repeat for ever.
    if (std::equal(r, r + 3, before.r) && std::equal(e, e + 3, before.e) && state.done == before.done)
      return;
  }
}

// Hands out the remainder of the division one unit at a time in list order: with 2 left on a phase
// and three willing vehicles there, the first two get 1 each.
void EvcsServiceQueueManager::roundRobin(const PassRange &range, uint16_t r[3], Flavour flavour) {
  const auto all_spent = [&] { return r[0] == 0 && r[1] == 0 && r[2] == 0; };
  bool raised = true;
  while (raised && !all_spent()) {
    raised = false;
    for (EvcsEvNode *ev = range.start; ev != nullptr && !all_spent(); ev = ev->getNext()) {
      if (!ev->isDistributable())
        continue;
      if (ev->getBlocked()) {
        if (flavour == Flavour::Combined)
          ev->setSatisfied(0);
        continue;
      }
      const int main = ev->mainPhase();
      const uint16_t allowance = ev->getInstantAvailableCurrent(main);
      const uint16_t charge = ev->getInstantChargeCurrent(main);
      const uint16_t maximum = ev->getInstantMaxCurrent(main);
      const uint32_t headroom = flavour == Flavour::Combined ? ev->getEqualHeadroom() : 0;
      // An allowance equal to the charge still passes, so a vehicle can end one unit above its
      // charge.
      if (allowance + headroom > charge || allowance == maximum)
        continue;
      bool room = true;
      // All used phases need a unit left, or the decrement below would wrap round from 0.
      for (int p = 0; p < 3; ++p) {
        if (ev->usesPhase(p) && r[p] == 0)
          room = false;
      }
      if (!room)
        continue;
      UpdateEvInstantAvailableCurrent(ev, allowance + 1);
      for (int p = 0; p < 3; ++p) {
        if (ev->usesPhase(p))
          --r[p];
      }
      const uint32_t raised_to = allowance + 1u;
      // Another round is worthwhile only if a vehicle just raised could take more; without this
      // the loop would not end while r lasts.
      if (raised_to + headroom <= charge && (flavour == Flavour::Combined || raised_to != maximum))
        raised = true;
    }
  }
}
