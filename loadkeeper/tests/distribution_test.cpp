// Allowances worked out by hand from the distribution rules.
#include <gtest/gtest.h>

#include <fstream>

#include "queue_fixture.h"

namespace {
// Zero-based phase numbers for the single-phase vehicles; three-phase rows carry 3 in the same
// column.
const int L1 = 0, L2 = 1;

struct DistributionCase {
  // Becomes the test name through the lambda at the instantiation, so it must be unique and hold
  // only letters, digits and underscores.
  const char *name;
  // Amperes per phase. In fifo_short_phase_blocks_later_three_phase the first vehicle uses up the
  // 10 A of L1, so the three-phase one is blocked, while the third still gets 10 on L2.
  uint16_t limit;
  // 0 is FIFO, 1 equal share, 2 combined.
  uint8_t mode;
  uint8_t fifo_percentage;
  std::vector<Vehicle> evs;
  // One entry per vehicle, since the test indexes both lists together. A satisfied vehicle can get
  // 3 A above its draw: with 32 A shared equally, draws of 8 and 30 give 8 + 3 = 11 and 32 - 8 =
  // 24. The headroom is not taken off the neighbour, so the sum may pass the limit.
  std::vector<uint16_t> allowances; // in queue order of arrival
  // 1 marks a paused vehicle, whose allowance is then 0. With 16 A, three minimums of 6 need 18,
  // so equal share pauses the last vehicle and gives the other two 8 each.
  std::vector<uint8_t> blocked;     // empty: not checked
};

// phases, phase_no, charge, allowance, minimum, maximum, vip
const std::vector<DistributionCase> kCases = {
    // FIFO
    {"fifo_headroom_after_satisfied", 32, 0, 0, {{1, L1, 10, 16, 6, 32}}, {13}, {0}},
    {"fifo_probed_evs_in_order", 32, 0, 0,
     {{1, L1, 16, 16, 6, 32}, {1, L1, 16, 16, 6, 32}, {1, L1, 16, 16, 6, 32}}, {17, 9, 6}, {}},
    {"fifo_below_minimum_keeps_its_draw_free", 32, 0, 0, {{1, L1, 4, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {0, 23},
     {1, 0}},
    {"fifo_short_phase_blocks_later_three_phase", 10, 0, 0,
     {{1, L1, 10, 0, 6, 16}, {3, 3, 10, 0, 6, 16}, {1, L2, 8, 0, 6, 16}}, {10, 0, 10}, {0, 1, 0}},
    {"fifo_headroom_capped_at_maximum", 32, 0, 0, {{1, L1, 15, 0, 6, 16}}, {16}, {0}},
    {"fifo_two_three_phase", 16, 0, 0, {{3, 3, 10, 0, 6, 16}, {3, 3, 10, 0, 6, 16}}, {10, 6}, {0, 0}},
    {"fifo_mixed_phases", 16, 0, 0, {{3, 3, 10, 0, 6, 16}, {1, L2, 12, 0, 6, 16}, {3, 3, 8, 0, 6, 16}},
     {10, 6, 0}, {0, 0, 1}},
    {"fifo_probe_without_headroom", 32, 0, 0, {{1, L1, 10, 10, 6, 16}}, {11}, {0}},
    // Reserved draws above the limit must not wrap the remaining current.
    {"fifo_reserved_draws_exceed_limit", 10, 0, 0,
     {{1, L1, 5, 0, 6, 32}, {1, L1, 5, 0, 6, 32}, {1, L1, 5, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {0, 0, 0, 0},
     {1, 1, 1, 1}},
    // Equal share
    {"equal_two_drawing_twenty", 32, 1, 0, {{1, L1, 20, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {16, 16}, {0, 0}},
    {"equal_filled_ev_gets_headroom", 32, 1, 0, {{1, L1, 8, 0, 6, 32}, {1, L1, 30, 0, 6, 32}}, {11, 24}, {0, 0}},
    {"equal_pause_from_tail", 16, 1, 0,
     {{1, L1, 20, 0, 6, 32}, {1, L1, 20, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {8, 8, 0}, {0, 0, 1}},
    {"equal_three_phase_in_front_paused_first", 10, 1, 0, {{3, 3, 20, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {0, 10},
     {1, 0}},
    {"equal_three_phase_pair", 16, 1, 0, {{3, 3, 12, 0, 6, 16}, {3, 3, 8, 0, 6, 16}}, {8, 8}, {0, 0}},
    {"equal_reserved_draws_exceed_limit", 10, 1, 0,
     {{1, L1, 5, 0, 6, 32}, {1, L1, 5, 0, 6, 32}, {1, L1, 5, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {0, 0, 0, 0},
     {1, 1, 1, 1}},
    {"equal_behind_vip", 32, 1, 0,
     {{1, L1, 10, 0, 6, 32, true}, {1, L1, 20, 0, 6, 32}, {1, L1, 20, 0, 6, 32}}, {13, 11, 11}, {}},
    // Combined
    {"combined_split_half", 27, 2, 50, {{1, L1, 30, 0, 6, 32}}, {27}, {0}},
    {"combined_no_fifo_part", 32, 2, 0, {{1, L1, 8, 0, 6, 32}, {1, L1, 30, 0, 6, 32}}, {11, 24}, {0, 0}},
    {"combined_all_fifo_part", 32, 2, 100, {{1, L1, 8, 0, 6, 32}, {1, L1, 30, 0, 6, 32}}, {11, 24}, {0, 0}},
    {"combined_headrooms_two_and_two_give_three", 10, 2, 50, {{1, L1, 6, 0, 6, 32}}, {9}, {0}},
    {"combined_headrooms_one_and_one_give_two", 8, 2, 50, {{1, L1, 6, 0, 6, 32}}, {8}, {0}},
    // Both headrooms together must stop at the maximum.
    {"combined_headrooms_capped_at_maximum", 60, 2, 50, {{1, L1, 30, 0, 6, 32}}, {32}, {0}},
    {"combined_three_phase_below_minimum_paused", 32, 2, 50, {{3, 3, 4, 0, 6, 32}}, {0}, {1}},
    {"combined_three_phase_below_minimum_behind_vip", 32, 2, 50,
     {{1, L2, 10, 0, 6, 32, true}, {3, 3, 4, 0, 6, 32}}, {13, 7}, {0, 0}},
};

// QueueTest brings the queue helpers and WithParamInterface adds GetParam(), so plain TEST_F
// suites can share the same fixture.
class DistributionTest : public QueueTest, public ::testing::WithParamInterface<DistributionCase> {};
} // namespace

TEST_P(DistributionTest, GivesTheAllowancesOfTheRules) {
  const DistributionCase &c = GetParam();
  std::vector<EvcsEvNode *> evs = build(c.limit, c.mode, c.fifo_percentage, c.evs);
  // Taken after build and before the run, because a run may change a draw while it probes; the
  // loop below compares with these values.
  std::vector<uint16_t> charges;
  for (const EvcsEvNode *ev : evs)
    charges.push_back(ev->getInstantChargeCurrent(ev->mainPhase()));
  queue->RunDLBM(c.mode, queue->getHead());
  for (size_t i = 0; i < evs.size(); ++i) {
    EXPECT_EQ(allowance(evs[i]), c.allowances[i]) << "EV " << i;
    if (!c.blocked.empty()) {
      EXPECT_EQ(evs[i]->getBlocked(), c.blocked[i]) << "EV " << i;
    }
    // The probe is undone once the run is over.
    EXPECT_EQ(evs[i]->getInstantChargeCurrent(evs[i]->mainPhase()), charges[i]) << "EV " << i;
    EXPECT_EQ(evs[i]->getProbed(), 0) << "EV " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DistributionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DistributionCase> &info) { return info.param.name; });

using DistributionStepTest = QueueTest;

// Calls the minimum pass by itself. Two minimums of 6 A leave 16 - 12 = 4; three need 18, do not
// fit and leave all 16. In the third row the vehicle drawing 4 A, below its minimum, still has
// that draw kept free: 16 - 4 = 12.
TEST_F(DistributionStepTest, MinimumPassReservesWhatFits) {
  struct Case {
    uint16_t limit;
    std::vector<Vehicle> evs;
    // One number serves all three phases, because the vehicles here are three-phase and load each
    // phase alike.
    uint16_t remaining;
    uint8_t all_min_fit;
  };
  const std::vector<Case> cases = {
      {16, {{3, 3, 10, 0, 6, 16}, {3, 3, 10, 0, 6, 16}}, 4, 1},
      {16, {{3, 3, 10, 0, 6, 16}, {3, 3, 10, 0, 6, 16}, {3, 3, 10, 0, 6, 16}}, 16, 0},
      {16, {{3, 3, 10, 0, 6, 16}, {3, 3, 4, 0, 6, 16}, {3, 3, 10, 0, 6, 16}}, 12, 0},
      // A VIP counts in the sums but reserves nothing when the minimums fit.
      {16, {{3, 3, 10, 0, 6, 16, true}, {3, 3, 10, 0, 6, 16}}, 10, 1},
      // A vehicle that draws nothing neither counts nor reserves.
      {10, {{3, 3, 10, 0, 6, 16}, {3, 3, 0, 0, 6, 16}}, 4, 1},
  };
  for (const Case &c : cases) {
    build(c.limit, 1, 0, c.evs);
    EXPECT_EQ(queue->DistributeMinimumCurrent(queue->getHead()), 1);
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(queue->getRemainingCurrent(p), c.remaining);
    EXPECT_EQ(queue->getAllMinFit(), c.all_min_fit);
  }
}

// The phase with the least current left wins, and among equals the highest index: {5, 5, 9} gives
// 1, {7, 7, 7} gives 2.
TEST_F(DistributionStepTest, TightestPhaseTiesGoHigher) {
  const struct {
    uint16_t r[3];
    int phase;
  } cases[] = {{{5, 5, 9}, 1}, {{5, 9, 5}, 2}, {{4, 5, 6}, 0}, {{7, 7, 7}, 2}, {{9, 3, 3}, 2}};
  for (const auto &c : cases)
    EXPECT_EQ(tightest_phase(c.r), c.phase) << c.r[0] << "," << c.r[1] << "," << c.r[2];
}

TEST_F(DistributionStepTest, RestoreLowersUnusedAllowanceByOne) {
  // The VIP FIFO pass probes and restores the whole queue, the others included.
  auto evs = build(32, 1, 0, {{1, L1, 10, 0, 6, 32, true}, {1, L1, 10, 14, 6, 32}, {1, L1, 10, 13, 6, 32}});
  // The steps are called directly instead of through RunDLBM, with the minimum pass first because
  // it sets the remaining currents.
  queue->DistributeMinimumCurrent(queue->getHead());
  queue->DlbmFifoModeWithVip(queue->getHead());
  // 14 A drops one step to 13, while the other vehicle's 13, already 3 A above its 10 A draw,
  // stays as it is.
  EXPECT_EQ(allowance(evs[1]), 13);
  EXPECT_EQ(allowance(evs[2]), 13);
}

TEST_F(DistributionStepTest, PhaseCountsAreTakenFromTheQueue) {
  // A single-phase station first reports L2 and later the phase it measures;
  // stale counts once made the share rounds spin for ever.
  for (uint8_t mode : {1, 2}) {
    makeQueue(32, mode, 50);
    // Joins on L2; the setters below then move both the phase number and the 20 A draw to L1
    // without telling the queue.
    EvcsEvNode *ev = add({1, L2, 20, 0, 6, 32});
    ev->setPhaseNo(L1);
    ev->setInstantChargeCurrent(L1, 20);
    ev->setInstantChargeCurrent(L2, 0);
    queue->RunDLBM(mode, queue->getHead());
    EXPECT_EQ(queue->getEvCountPerPhase(0), 1);
    EXPECT_EQ(queue->getEvCountPerPhase(1), 0);
    // A lower bound is enough for both modes: a lone vehicle must at least keep its 20 A draw
    // within the 32 A limit.
    EXPECT_GE(allowance(ev), 20);
  }
}

TEST_F(DistributionStepTest, OnlyVipsRunsTheVipPassAndKeepsTheLog) {
  auto evs = build(32, 1, 0, {{1, L1, 10, 0, 6, 32, true}, {1, L1, 10, 0, 6, 32, true}});
  queue->RunDLBM(1, queue->getHead());
  EXPECT_EQ(allowance(evs[0]), 13);
  EXPECT_EQ(allowance(evs[1]), 13);
  // An ifstream does not create a file, so failing to open shows that the run wrote no log.
  EXPECT_FALSE(std::ifstream(queue->getQueueLogPath()).is_open());
}

TEST_F(DistributionStepTest, EmptyQueueAndUnknownModeDistributeNothing) {
  makeQueue(32);
  queue->RunDLBM(0, queue->getHead());
  EXPECT_FALSE(std::ifstream(queue->getQueueLogPath()).is_open());
  // Mode 7 matches no distribution, so the allowance of 4 given here must come through unchanged.
  auto evs = build(32, 7, 0, {{1, L1, 10, 4, 6, 32}});
  queue->RunDLBM(7, queue->getHead());
  EXPECT_EQ(allowance(evs[0]), 4);
}

TEST_F(DistributionStepTest, UnplaceablePhaseNumberIsLeftOut) {
  auto evs = build(32, 1, 0, {{1, L1, 10, 0, 6, 32}, {1, L1, 20, 0, 6, 32}});
  evs[0]->setPhaseNo(3); // single-phase on "all three phases": not placeable
  // The three modes run one after another on the same queue, so each starts from what the previous
  // one left.
  for (uint8_t mode : {0, 1, 2})
    queue->RunDLBM(mode, queue->getHead());
  EXPECT_GE(allowance(evs[1]), 20);
}
