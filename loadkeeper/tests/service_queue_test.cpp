/*
 * Drives the queue manager through arrivals, removals and simulated restarts, and compares the
 * linked list, the per-phase counts, the JSON file and the text log with hand-written
 * expectations. Vehicles enter through the fixture's add(), which gives them a place and an order
 * in the list and leaves a row in the file. Tests of restoring fill the global
 * evcs_working_parameters and start_time before the vehicles arrive, as a restart would. A few
 * tests skip the manager and call the file object directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <json/json.h>
#include <sstream>

#include "queue_fixture.h"

namespace {
// Single-phase on phase 0, drawing 10 with no allowance yet, limits 6 to 32. kVip differs in the
// flag alone.
const Vehicle kPlain = {1, 0, 10, 0, 6, 32};
const Vehicle kVip = {1, 0, 10, 0, 6, 32, true};

// The stream operator throws on malformed JSON, so a broken file ends the test instead of giving
// an empty value.
Json::Value read_json(const std::string &path) {
  std::ifstream in(path);
  Json::Value root;
  in >> root;
  return root;
}

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
} // namespace

using ServiceQueueTest = QueueTest;

TEST_F(ServiceQueueTest, VipsGoAheadInArrivalOrder) {
  makeQueue(32);
  add(kPlain, 1);
  add(kPlain, 2);
  add(kVip, 3);
  add(kVip, 4);
  add(kPlain, 5);
  // Vehicle 3 passes 1 and 2, and 4 passes them too but stops behind 3. Plain vehicle 5 then joins
  // at the tail.
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{3, 4, 1, 2, 5}));
  EXPECT_EQ(queue->getHead()->getOrder(), -32);
  EXPECT_EQ(queue->getHead()->getNext()->getOrder(), -31);
  EXPECT_EQ(queue->getTail()->getEvId(), 5u);
  EXPECT_EQ(queue->getEvCount(), 5);
}

TEST_F(ServiceQueueTest, VipJoinsAQueueOfVipsAtTheTail) {
  makeQueue(32);
  add(kVip, 1);
  add(kVip, 2);
  add(kVip, 3);
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{1, 2, 3}));
  // Three VIPs count up from -32: -32, -31, -30.
  EXPECT_EQ(queue->getTail()->getOrder(), -30);
}

TEST_F(ServiceQueueTest, RestoredVehiclesTakeTheirOldPlaces) {
  evcs_working_parameters.num_of_entry = 2;
  evcs_working_parameters.timestamp = static_cast<int32_t>(now - 100);
  evcs_working_parameters.rows[0] = {};
  // Serial 7 held row 1 and serial 8 held row 0, the reverse of the order in which they arrive
  // below.
  evcs_working_parameters.rows[0].serial_no = 7;
  evcs_working_parameters.rows[0].vehicle_row = 1;
  evcs_working_parameters.rows[0].timestamp = static_cast<int32_t>(now - 100);
  evcs_working_parameters.rows[1] = evcs_working_parameters.rows[0];
  evcs_working_parameters.rows[1].serial_no = 8;
  evcs_working_parameters.rows[1].vehicle_row = 0;
  // The restore happened 10 seconds ago, so arriving vehicles are still matched with their stored
  // rows.
  start_time = static_cast<int32_t>(now - 10);
  makeQueue(32);
  add(kPlain, 1);
  add(kPlain, 7);
  add(kPlain, 2);
  add(kPlain, 8);
  // Vehicle 7 goes in front of 1, which has no stored row, and 2 joins the tail. Then 8, with row
  // 0, goes in front of 7 with row 1.
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{8, 7, 1, 2}));
  EXPECT_EQ(queue->getTail()->getEvId(), 2u);

  // Past the window after the restore nobody is restored any more.
  now = start_time + 180;
  // Serial 9 has a matching row with place 1, yet it ends at the tail with order 100: once 180
  // seconds have gone by, the elapsed time overrules the match.
  evcs_working_parameters.rows[2] = evcs_working_parameters.rows[0];
  evcs_working_parameters.rows[2].serial_no = 9;
  evcs_working_parameters.num_of_entry = 3;
  add(kPlain, 9);
  EXPECT_EQ(queue->getTail()->getEvId(), 9u);
  EXPECT_EQ(queue->getTail()->getOrder(), 100);
}

TEST_F(ServiceQueueTest, RestoredVipAndEqualRowsKeepArrivalOrder) {
  const struct {
    // One VIP row and two plain rows sharing place 3, to show how a tie is settled.
    uint64_t serial;
    int8_t vehicle_row;
  } rows[] = {{21, -20}, {22, 3}, {23, 3}};
  evcs_working_parameters.num_of_entry = 3;
  evcs_working_parameters.timestamp = static_cast<int32_t>(now);
  for (int i = 0; i < 3; ++i) {
    evcs_working_parameters.rows[i].serial_no = rows[i].serial;
    evcs_working_parameters.rows[i].vehicle_row = rows[i].vehicle_row;
    evcs_working_parameters.rows[i].timestamp = static_cast<int32_t>(now);
  }
  start_time = static_cast<int32_t>(now);
  makeQueue(32);
  add(kVip, 1);
  add(kPlain, 2);
  add(kPlain, 22);
  add(kPlain, 23);
  add(kVip, 21);
  // VIP 21 comes back with -20 and so follows VIP 1 at -32, though it arrived last. Vehicles 22
  // and 23 tie on 3 and keep their arrival order, both ahead of 2, which has no stored row.
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{1, 21, 22, 23, 2}));
  EXPECT_EQ(queue->getHead()->getNext()->getOrder(), -20);
  EXPECT_EQ(queue->getTail()->getEvId(), 2u);
  EXPECT_EQ(queue->getEvCount(), 5);
  const Json::Value root = read_json(file->getPath());
  ASSERT_EQ(root["vehicle_info"].size(), 5u);
  // File rows stand in arrival order and not in queue order: 21 is second in the queue but has the
  // last index, 4. Its place in the queue is carried by vehicle_row.
  EXPECT_EQ(root["vehicle_info"][4]["serial_no"].asUInt64(), 21u);
  EXPECT_EQ(root["vehicle_info"][4]["vip"].asInt(), 1);
  EXPECT_EQ(root["vehicle_info"][4]["vehicle_row"].asInt(), -20);
  EXPECT_EQ(root["vehicle_info"][2]["vehicle_row"].asInt(), 3);
}

TEST_F(ServiceQueueTest, VipsStayAheadWhateverTheirOrder) {
  // Late in a long run VIP orders reach 0 and beyond; restored rows use 0 and up.
  evcs_working_parameters.num_of_entry = 1;
  evcs_working_parameters.timestamp = static_cast<int32_t>(now);
  evcs_working_parameters.rows[0].serial_no = 9;
  evcs_working_parameters.rows[0].vehicle_row = 0;
  evcs_working_parameters.rows[0].timestamp = static_cast<int32_t>(now);
  start_time = static_cast<int32_t>(now);
  makeQueue(32);
  // Stands in for 31 earlier VIP arrivals; the next three orders are -1, 0 and 1.
  vip_previous_index = -1;
  add(kVip, 1);
  add(kVip, 2);
  add(kVip, 3);
  add(kPlain, 9);
  // VIP 3 has order 1 and vehicle 9 has row 0, so sorting by number alone would put 9 ahead of it.
  // The VIP flag has to be compared before the order.
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{1, 2, 3, 9}));
  EXPECT_EQ(queue->getHead()->getNext()->getNext()->getOrder(), 1);
}

TEST_F(ServiceQueueTest, RemoveRelinksAndCounts) {
  makeQueue(32);
  EvcsEvNode *a = add({3, 3, 10, 0, 6, 32}, 1);
  EvcsEvNode *b = add({1, 1, 10, 0, 6, 32}, 2);
  EvcsEvNode *c = add({1, 2, 10, 0, 6, 32}, 3);
  // The three-phase vehicle counts on all phases, giving 1 on phase 0, and 2 on phases 1 and 2
  // where a single-phase vehicle joins it.
  EXPECT_EQ(queue->getEvCountPerPhase(0), 1);
  EXPECT_EQ(queue->getEvCountPerPhase(1), 2);
  EXPECT_EQ(queue->getEvCountPerPhase(2), 2);
  // The removals take a middle node, then the head, then the last one left, since each relinks
  // different pointers.
  queue->Remove(b);
  EXPECT_EQ(queueIds(), (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(c->getPrev(), a);
  queue->Remove(a);
  EXPECT_EQ(queue->getHead(), c);
  EXPECT_EQ(c->getPrev(), nullptr);
  queue->Remove(c);
  EXPECT_EQ(queue->getHead(), nullptr);
  EXPECT_EQ(queue->getTail(), nullptr);
  EXPECT_EQ(queue->getEvCount(), 0);
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(queue->getEvCountPerPhase(p), 0);
  // Counts never go below zero.
  queue->UpdateNumOfEvPerPhase(3, 1);
  EXPECT_EQ(queue->getEvCountPerPhase(0), 0);
  // Null is ignored by Remove and refused with 0 by both ways of adding.
  queue->Remove(nullptr);
  EXPECT_EQ(queue->AddToEnd(nullptr, 0, 1), 0);
  EXPECT_EQ(queue->AddToStart(nullptr, 1), 0);
  // Remove only unlinks a node, so the test still owns all three.
  delete a;
  delete b;
  delete c;
}

TEST_F(ServiceQueueTest, AFullQueueRefusesTheNextVehicle) {
  makeQueue(32);
  for (int i = 0; i < kMaxQueuedVehicles; ++i)
    add(i % 2 == 0 ? kPlain : kVip, 1 + i);
  // Both kinds are tried because they are inserted at different places in the list.
  for (const Vehicle &vehicle : {kPlain, kVip}) {
    // A stack object will do, because a refused vehicle must not be linked; a stored pointer to it
    // would dangle after this block.
    EvcsEvNode extra;
    extra.setEvId(99);
    EXPECT_EQ(queue->AddToEnd(&extra, vehicle.vip, 1), 0);
  }
  EXPECT_EQ(queue->getEvCount(), kMaxQueuedVehicles);
  EXPECT_EQ(queueIds().size(), static_cast<size_t>(kMaxQueuedVehicles));
  EXPECT_EQ(file->getNumOfEntry(), kMaxQueuedVehicles) << "no row for a refused vehicle";

  // A place that comes free takes the next vehicle.
  EvcsEvNode *first = queue->getHead();
  // The head goes rather than the tail, so the freed place is not where the new vehicle joins.
  queue->Remove(first);
  delete first;
  add(kPlain, 99);
  EXPECT_EQ(queue->getTail()->getEvId(), 99u);
}

TEST_F(ServiceQueueTest, FileMirrorsTheQueue) {
  // Whatever an earlier run left is replaced by the first row of this run.
  std::ofstream(file->getPath()) << "{\"num_of_entry\": 9, \"vehicle_info\": [{\"serial_no\": 77}]}";
  makeQueue(32);
  EvcsEvNode *first = add(kPlain, 11);
  add(kVip, 12);
  add(kPlain, 13);
  Json::Value root = read_json(file->getPath());
  ASSERT_EQ(root["vehicle_info"].size(), 3u);
  EXPECT_EQ(root["num_of_entry"].asInt(), 3);
  EXPECT_EQ(root["timestamp"].asInt64(), now);
  EXPECT_EQ(root["vehicle_info"][0]["serial_no"].asUInt64(), 11u);
  // A plain vehicle's vehicle_row is its index among the file rows, counting VIP rows too: 0 for
  // the first and 2 for the third. The VIP between them stores its order, -32.
  EXPECT_EQ(root["vehicle_info"][0]["vehicle_row"].asInt(), 0);
  EXPECT_EQ(root["vehicle_info"][1]["vip"].asInt(), 1);
  EXPECT_EQ(root["vehicle_info"][1]["vehicle_row"].asInt(), -32);
  EXPECT_EQ(root["vehicle_info"][2]["vehicle_row"].asInt(), 2);
  EXPECT_EQ(root["vehicle_info"][2]["current_file"].size(), 3u);
  EXPECT_EQ(root["vehicle_info"][2]["current_file"][0]["instant_max_current"].asInt(), 32);

  queue->Remove(first);
  delete first;
  root = read_json(file->getPath());
  ASSERT_EQ(root["vehicle_info"].size(), 2u);
  EXPECT_EQ(root["num_of_entry"].asInt(), 2);
  EXPECT_EQ(root["vehicle_info"][0]["serial_no"].asUInt64(), 12u);
  // The VIP keeps -32 although its index moved from 1 to 0, while the plain row behind it drops
  // from 2 to 1.
  EXPECT_EQ(root["vehicle_info"][0]["vehicle_row"].asInt(), -32);
  EXPECT_EQ(root["vehicle_info"][1]["vehicle_row"].asInt(), 1);
}

TEST_F(ServiceQueueTest, RowWriteKeepsWhatOthersWroteToTheFile) {
  makeQueue(32);
  add(kPlain, 11);
  // The periodic refresh writes through the same program ...
  Json::Value refreshed = read_json(file->getPath());
  refreshed["vehicle_info"][0]["timestamp"] = Json::Int64(now + 60);
  // The changed timestamp must survive the next add, so adding a row has to extend the current
  // contents instead of rebuilding them from the queue.
  ASSERT_TRUE(write_working_file(file->getPath(), refreshed));
  add(kPlain, 12);
  Json::Value root = read_json(file->getPath());
  EXPECT_EQ(root["vehicle_info"][0]["timestamp"].asInt64(), now + 60);
  // ... an outside editor does not.
  root["vehicle_info"][1]["charging_time"] = 4321;
  // This write goes around write_working_file, so the next add must take the change from the disk
  // and not from anything remembered of the last write.
  std::ofstream(file->getPath()) << root;
  add(kPlain, 13);
  root = read_json(file->getPath());
  ASSERT_EQ(root["vehicle_info"].size(), 3u);
  EXPECT_EQ(root["vehicle_info"][0]["timestamp"].asInt64(), now + 60);
  EXPECT_EQ(root["vehicle_info"][1]["charging_time"].asInt(), 4321);
}

TEST_F(ServiceQueueTest, DeleteClosesTheGapInTheRows) {
  const struct {
    int32_t deleted_row;
    std::vector<int> rows_after;
  } cases[] = {{2, {0, 1, 2}}, {-5, {0, 1, 2}}, {0, {0, 1, 2}}};
  for (const auto &c : cases) {
    Json::Value root(Json::objectValue);
    std::vector<int32_t> rows = {0, 1, 2, 3};
    if (c.deleted_row < 0)
      rows = {0, 1, c.deleted_row, 2};
    for (int i = 0; i < 4; ++i) {
      Json::Value row(Json::objectValue);
      row["serial_no"] = Json::UInt64(50 + i);
      row["vehicle_row"] = rows[i];
      root["vehicle_info"].append(row);
    }
    root["num_of_entry"] = 4;
    root["timestamp"] = 1234;
    std::ofstream(file->getPath()) << root;
    // The rows were written without the file object, which keeps its own count and has to be told
    // of them.
    file->setNumOfEntry(4);
    EvcsEvNode gone;
    // Rows are matched by serial number: 50 is at index 0, and 52 at index 2, where the first two
    // cases put the row to delete.
    gone.setEvId(c.deleted_row == 0 ? 50 : 52);
    file->deleteRow(gone);
    const Json::Value after = read_json(file->getPath());
    ASSERT_EQ(after["vehicle_info"].size(), 3u);
    std::vector<int> rows_after;
    for (const Json::Value &row : after["vehicle_info"])
      rows_after.push_back(row["vehicle_row"].asInt());
    EXPECT_EQ(rows_after, c.rows_after) << c.deleted_row;
    EXPECT_EQ(after["num_of_entry"].asInt(), 3);
    // Deleting leaves the file's timestamp alone.
    EXPECT_EQ(after["timestamp"].asInt(), 1234);
  }
}

TEST_F(ServiceQueueTest, DamagedOrMissingFileIsNoCrash) {
  std::ofstream(file->getPath()) << "{ not json";
  // The count claims one row although the text cannot be parsed. Deleting has to get past that,
  // and writing has to start again with a valid document whose first row is serial 5.
  file->setNumOfEntry(1);
  EvcsEvNode ev;
  ev.setEvId(5);
  file->deleteRow(ev);
  file->writeRow(ev, 0, 3, now, evcs_working_parameters);
  const Json::Value root = read_json(file->getPath());
  EXPECT_EQ(root["vehicle_info"][0]["serial_no"].asUInt64(), 5u);

  // The parent folders do not exist, so nothing can be stored and the count has to stay 0.
  WorkingParameterFile unreachable(folder.file("missing/folder/file.json"));
  unreachable.writeRow(ev, 0, 3, now, evcs_working_parameters);
  unreachable.deleteRow(ev);
  EXPECT_EQ(unreachable.getNumOfEntry(), 0);
}

TEST_F(ServiceQueueTest, QueueLogListsEveryVehicle) {
  makeQueue(32);
  add({1, 0, 10, 5, 6, 32}, 1);
  add({3, 3, 12, 7, 8, 16}, 2);
  queue->ShowServiceQueueManagerList(queue->getHead());
  std::string expected = "Total EV in Service Queue:2\n\n";
  const char *types[] = {"MONO", "THREE"};
  // Indexed by vehicle, then phase, then charge, available, minimum and maximum. The single-phase
  // vehicle shows 0 charge on phases 2 and 3 but keeps its limits there.
  const int currents[2][3][4] = {{{10, 5, 6, 32}, {0, 5, 6, 32}, {0, 5, 6, 32}},
                                 {{12, 7, 8, 16}, {12, 7, 8, 16}, {12, 7, 8, 16}}};
  for (int i = 0; i < 2; ++i) {
    expected += "EV-" + std::to_string(i + 1) + ":\n----------------------------\nPhase Type: " + types[i] + " \n";
    for (int p = 0; p < 3; ++p) {
      const std::string name = "Instant [P" + std::to_string(p + 1) + "] ";
      expected += name + "Charge Current:" + std::to_string(currents[i][p][0]) + "\n";
      expected += name + "Available Current:" + std::to_string(currents[i][p][1]) + "\n";
      expected += name + "Min Current:" + std::to_string(currents[i][p][2]) + "\n";
      expected += name + "Max Current:" + std::to_string(currents[i][p][3]) + "\n";
      // One blank line separates phases, and two close a vehicle.
      expected += p < 2 ? "\n" : "\n\n";
    }
  }
  EXPECT_EQ(read_text(queue->getQueueLogPath()), expected);

  // A log that cannot be opened is skipped.
  queue->setQueueLogPath(folder.file("missing/log.txt"));
  // There is nothing to compare here; returning normally is the whole check.
  queue->ShowServiceQueueManagerList(queue->getHead());
}
