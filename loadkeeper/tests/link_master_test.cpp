/*
 * Drives a master node over real loopback connections and checks how it handles its stations and
 * their vehicles. The fixture serves connections on a listener thread, while the test thread calls
 * the periodic maintenance itself through tick() and moves the clock by an offset instead of
 * waiting. Raw peers play the stations: they answer polls, report vehicles and read the allowances
 * sent back. Both threads share the node, so tests read it under its lock, and they wait with
 * eventually() until the listener thread has taken a message in.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <json/json.h>
#include <memory>
#include <thread>

#include "critical_section.h"
#include "link_master.h"
#include "link_peer.h"
#include "master_tables.h"
#include "station_config.h"
#include "temp_folder.h"
#include "working_parameters.h"

namespace {

constexpr uint64_t kMasterId = 900;
constexpr uint64_t kSlaveA = 101;
constexpr uint64_t kSlaveB = 102;

// Builds the report of a three-phase station with one vehicle drawing the given current on each
// phase. The serial becomes the vehicle id only; the station's id goes in the message header, so
// tests can make the two differ.
evcs_station_update_s update_with_ev(uint64_t serial, uint16_t charge) {
  evcs_station_update_s update;
  for (uint16_t &max : update.max_current) max = 32;
  update.min_current = 6;
  update.three_phase = 1;
  update.phase_no = 3;
  EvcsEvEntry entry;
  entry.ev_id = serial;
  entry.ev_type = 1;
  entry.phase_type = 1;
  entry.phase_no = 3;
  for (int p = 0; p < 3; ++p) {
    entry.charge_current[p] = charge;
    entry.available_current[p] = 6;
    entry.min_current[p] = 6;
    entry.max_current[p] = 32;
  }
  update.ev_entries.push_back(entry);
  return update;
}

// The vehicles of the working-parameter file, in row order.
std::vector<uint64_t> working_rows() {
  std::ifstream in(working_parameter_file.getPath());
  Json::Value root;
  in >> root;
  std::vector<uint64_t> serials;
  for (const Json::Value &row : root["vehicle_info"]) serials.push_back(row["serial_no"].asUInt64());
  return serials;
}

// A master node on a loopback port with its listener thread, and raw stations.
class MasterLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    init_critical_section_variables();
    working_parameter_file.setPath(folder.file("device_working_parameters.json"));
    working_parameter_file.setNumOfEntry(0);
    evcs_working_parameters_init();
    bus_link = &bus;
    saved_poster = proc_queue_poster;
    proc_queue_poster = &poster;
    // Starts from default settings, so nothing set by an earlier test carries over.
    config_file = MasterConfigFile();
    config_file.setValid(1);
    config_file.setRole(0);
    // 20 A per phase satisfies one vehicle drawing 16 A, with 3 A of headroom, but not two of
    // them.
    config_file.setTotalCurrentLimitPerPhase(20);
    config_file.setLoadManagementMode(0);
    // Port 0 lets the system choose a free port, which tests read back with getPort().
    listener.reset(new tcp_server_socket(0));
    // Must come before the open, which binds to this address.
    listener->setBindAddress(htonl(INADDR_LOOPBACK));
    listener->tcp_server_open(0);
    node.reset(new EvcsMasterNode(kMasterId, listener.get()));
    node->getServiceQueue().setQueueLogPath(folder.file("queue.log"));
    // The offset is added to the real clock, so a test can jump past a time-out without sleeping.
    node->setClock([this] { return std::chrono::steady_clock::now() + clock_offset.load(); });
    // The node has to be in place before the thread starts to serve.
    listener->setMasterNode(node.get());
    serving = std::thread([this] { listener->tcp_server_maintenance(); });
  }

  void TearDown() override {
    // Shutting the listening socket down wakes the serving thread so that the join can return.
    // Only then may the node and the listener go, the node first because it was given the
    // listener's pointer.
    shutdown(listener->getListenDescriptor(), SHUT_RDWR);
    serving.join();
    node.reset();
    listener.reset();
    bus_link = nullptr;
    proc_queue_poster = saved_poster;
  }

  // Returns once the master has added a record for the connection. Stations connected one after
  // another therefore get their records in that order, which lets tests address them by index.
  std::unique_ptr<LinkPeer> connectStation() {
    const size_t before = records();
    std::unique_ptr<LinkPeer> peer(new LinkPeer(LinkPeer::connectTo(listener->getPort())));
    EXPECT_TRUE(eventually([&] { return records() > before; }));
    return peer;
  }
  size_t records() {
    std::lock_guard<std::mutex> guard(node->getLock());
    return node->getSlaveNbrList().size();
  }
  // One round of the master's maintenance, under the lock that keeps the listener thread out.
  void tick() {
    std::lock_guard<std::mutex> guard(node->getLock());
    node->EvcsMasterNodeMaintenance();
  }
  // Counts instead of searching, so a vehicle queued twice shows up as 2. It takes the node's lock
  // and must not be called while the test holds it.
  int queued(uint64_t ev_id) {
    std::lock_guard<std::mutex> guard(node->getLock());
    int count = 0;
    for (EvcsEvNode *ev = node->getServiceQueue().getHead(); ev != nullptr; ev = ev->getNext())
      count += ev->getEvId() == ev_id ? 1 : 0;
    return count;
  }
  // Answers the next poll, as a linked station does.
  void answerPoll(LinkPeer &peer, uint64_t serial) {
    std::vector<uint8_t> poll;
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(peer.receive(EVCS_MASTER_POLLING_ACK_TASK_CODE, poll));
    peer.send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, serial));
  }
  // Answers the next poll and waits until the master took the answer in.
  void answerPollAndWait(LinkPeer &peer, uint64_t serial, size_t record) {
    // Read before the answer is sent, as the listener thread may count it at once.
    const uint32_t before = pollAnswers(record);
    answerPoll(peer, serial);
    EXPECT_TRUE(eventually([&] { return pollAnswers(record) > before; }));
  }
  uint32_t pollAnswers(size_t record) {
    std::lock_guard<std::mutex> guard(node->getLock());
    return node->getSlaveNbrList().at(record)->getPollAnswerCount();
  }
  // The allowance the next update message carries for the station's vehicle.
  evcs_station_update_s nextAllowance(LinkPeer &peer) {
    std::vector<uint8_t> message;
    evcs_station_update_s update;
    EXPECT_TRUE(peer.receive(EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE, message));
    EXPECT_TRUE(parse_link_update_message(message.data(), message.size(), update));
    return update;
  }

  TempFolder folder;
  RecordingBus bus;
  RecordingPoster poster;
  ProcQueuePoster *saved_poster = nullptr;
  std::unique_ptr<tcp_server_socket> listener;
  std::unique_ptr<EvcsMasterNode> node;
  // Atomic because the test thread sets it while the serving thread may be reading the clock.
  std::atomic<std::chrono::steady_clock::duration> clock_offset{std::chrono::steady_clock::duration::zero()};
  std::thread serving;
};

// True once the master closed the connection (the peer reads its end).
bool closedByMaster(LinkPeer &peer) {
  return eventually([&] {
    // A zero time-out only looks; eventually() does the repeating.
    pollfd wait = {peer.fd(), POLLIN, 0};
    if (poll(&wait, 1, 0) != 1) return false;
    uint8_t bytes[4096];
    return recv(peer.fd(), bytes, sizeof(bytes), MSG_DONTWAIT) == 0;
  });
}

TEST_F(MasterLinkTest, StationLinksAndGetsItsAllowance) {
  std::unique_ptr<LinkPeer> station = connectStation();
  tick();
  // The answer names the station, which ties its serial to this connection.
  answerPoll(*station, kSlaveA);
  // An update cut in two segments is still one message.
  const std::vector<uint8_t> update = build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 16));
  // 20 bytes end before the task code at offset 24, so the first segment cannot be understood on
  // its own.
  station->send(std::vector<uint8_t>(update.begin(), update.begin() + 20));
  // The pause makes it likely that the master reads the two segments separately.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  station->send(std::vector<uint8_t>(update.begin() + 20, update.end()));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveA) == 1; }));
  // The vehicle joined after the first round, so another one is needed to compute its allowance
  // and send it.
  tick();
  const evcs_station_update_s allowance = nextAllowance(*station);
  ASSERT_EQ(allowance.ev_entries.size(), 1u);
  EXPECT_EQ(allowance.ev_entries[0].ev_id, kSlaveA);
  // 20 A less the 16 drawn leaves 4, of which the headroom takes 3.
  EXPECT_EQ(allowance.ev_entries[0].available_current[0], 19) << "16 A drawn, 3 A of headroom";
  // Held to the end of the test. The mutex is not recursive, so helpers that lock, such as
  // queued() or tick(), have to come before this.
  std::lock_guard<std::mutex> guard(node->getLock());
  ASSERT_EQ(node->getSlaveNbrList().size(), 1u);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getAlive(), 1);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getEvcsSlaveNbrId(), kSlaveA);
}

TEST_F(MasterLinkTest, ReturningStationKeepsOneRecordAndOneVehicle) {
  std::unique_ptr<LinkPeer> first = connectStation();
  first->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 10)));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveA) == 1; }));
  first->closeNow();
  // Waits until the master has noticed the close, so that the next round really meets an
  // unconnected record.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> guard(node->getLock());
    return node->getSlaveNbrList()[0]->getConnected() == 0;
  }));
  tick(); // nothing goes to the closed connection

  // At this point there are two records; the new one has no serial until the update below names
  // the station.
  std::unique_ptr<LinkPeer> again = connectStation();
  again->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 12)));
  ASSERT_TRUE(eventually([&] { return records() == 1; })) << "the old record takes the new connection";
  EXPECT_EQ(queued(kSlaveA), 1);
  tick();
  const evcs_station_update_s allowance = nextAllowance(*again);
  ASSERT_EQ(allowance.ev_entries.size(), 1u);
  EXPECT_EQ(allowance.ev_entries[0].ev_id, kSlaveA);
}

TEST_F(MasterLinkTest, ForeignAndMalformedMessagesAreDropped) {
  std::unique_ptr<LinkPeer> station = connectStation();
  station->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  // Another source on the pinned connection: dropped.
  station->send(build_link_update_message(kMasterId, kSlaveB, update_with_ev(kSlaveB, 10)));
  // A count that does not fit the length: skipped, the link stays.
  std::vector<uint8_t> lying = build_link_update_message(kMasterId, kSlaveA, evcs_station_update_s{});
  // Byte 32 holds the number of vehicle entries. It now claims five, while the message carries
  // none.
  lying[32] = 5;
  station->send(lying);
  // A vehicle id already queued for another station is not queued twice.
  std::unique_ptr<LinkPeer> other = connectStation();
  other->send(build_link_update_message(kMasterId, kSlaveB, update_with_ev(kSlaveB, 10)));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveB) == 1; }));
  station->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveB, 10)));
  // Messages on one connection are handled in order, so once this valid update shows in the queue,
  // the rejected ones before it have been dealt with.
  station->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 10)));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveA) == 1; }));
  EXPECT_EQ(queued(kSlaveB), 1);
  std::lock_guard<std::mutex> guard(node->getLock());
  EXPECT_EQ(node->getSlaveNbrList()[0]->getConnected(), 1);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getEvcsSlaveNbrId(), kSlaveA);
}

TEST_F(MasterLinkTest, LostStationGivesItsCurrentBackAndIsQueuedAfreshWhenItReturns) {
  std::unique_ptr<LinkPeer> station = connectStation();
  std::unique_ptr<LinkPeer> other = connectStation();
  station->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  station->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 16)));
  other->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveB));
  other->send(build_link_update_message(kMasterId, kSlaveB, update_with_ev(kSlaveB, 16)));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveA) == 1 && queued(kSlaveB) == 1; }));
  tick();
  // B's allowance while A still holds its share: together they draw 32 A against a limit of 20.
  const uint16_t shared = nextAllowance(*other).ev_entries.at(0).available_current[0];

  // A goes silent; B keeps answering.
  for (int second = 1; second < 30; ++second) {
    tick();
    // The next round must not start before B's answer is counted, or B could look silent as well.
    // B connected second, so its record is at index 1.
    answerPollAndWait(*other, kSlaveB, 1);
  }
  EXPECT_EQ(queued(kSlaveA), 1) << "not lost before 30 s";
  tick();
  answerPollAndWait(*other, kSlaveB, 1);
  tick();
  EXPECT_EQ(queued(kSlaveA), 0);
  EXPECT_EQ(queued(kSlaveB), 1);
  {
    // The inner block gives the lock back before the later queued() calls take it.
    std::lock_guard<std::mutex> guard(node->getLock());
    const EvcsSlaveNbrNode &record = *node->getSlaveNbrList()[0];
    EXPECT_EQ(record.getAlive(), 0);
    EXPECT_TRUE(record.evList().empty());
  }
  const uint16_t alone = nextAllowance(*other).ev_entries.at(0).available_current[0];
  EXPECT_GT(alone, shared);
  EXPECT_EQ(alone, 19) << "as much as a vehicle alone gets";
  EXPECT_EQ(working_rows(), std::vector<uint64_t>{kSlaveB}) << "A's working-parameter row goes too";

  // A returns: queued again, behind B.
  station->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  station->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(kSlaveA, 16)));
  ASSERT_TRUE(eventually([&] { return queued(kSlaveA) == 1; }));
  std::lock_guard<std::mutex> guard(node->getLock());
  // The return counts as a new arrival, so A has lost its old place in front of B.
  EXPECT_EQ(node->getServiceQueue().getTail()->getEvId(), kSlaveA);
}

TEST_F(MasterLinkTest, AKnownSerialRebindingOnAnotherConnectionLeavesNoVehicleBehind) {
  // Fed with the bytes of each read, without sockets: station A answers as 555;
  // station B reports a vehicle without naming itself, then answers as 555.
  EvcsMasterNode bare(kMasterId, nullptr);
  // This node is separate from the fixture's and needs a log path of its own.
  bare.getServiceQueue().setQueueLogPath(folder.file("bare-queue.log"));
  const int a = 100000, b = 100001; // descriptors that do not exist: sends and closes fail harmlessly
  bare.MasterServerSocketClientConnected(a, sockaddr_in{});
  bare.MasterServerSocketClientConnected(b, sockaddr_in{});
  // The middle message has source id 0, so its vehicle 777 belongs to a record without a serial
  // when the last message names the station.
  const std::vector<std::vector<uint8_t>> reads = {
      build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, 555),
      build_link_update_message(kMasterId, 0, update_with_ev(777, 10)),
      build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, 555),
  };
  bare.MasterServerSocketClientReceived(a, reads[0].data(), reads[0].size());
  bare.MasterServerSocketClientReceived(b, reads[1].data(), reads[1].size());
  bare.MasterServerSocketClientReceived(b, reads[2].data(), reads[2].size());
  // Declared after the node, so the lock is released before the node and its mutex are destroyed.
  std::lock_guard<std::mutex> guard(bare.getLock());
  bare.EvcsMasterNodeMaintenance(); // the distribution reads every queued vehicle's owner
  ASSERT_EQ(bare.getSlaveNbrList().size(), 1u);
  EXPECT_EQ(bare.getSlaveNbrList()[0]->getEvcsSlaveNbrId(), 555u);
  // The newer connection wins: the surviving record now uses descriptor b.
  EXPECT_EQ(bare.getSlaveNbrList()[0]->getSocketDescriptor(), b);
  EXPECT_EQ(bare.getServiceQueue().getHead(), nullptr) << "the dropped record's vehicle left the queue";
}

TEST_F(MasterLinkTest, AStationKeepsOneVehicleWhateverItReports) {
  std::unique_ptr<LinkPeer> station = connectStation();
  station->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  // Each update names a new vehicle; the last one replaces all before it.
  for (uint64_t id = 1; id <= 40; ++id)
    station->send(build_link_update_message(kMasterId, kSlaveA, update_with_ev(5000 + id, 10)));
  // The last id sent; once it is queued, all earlier updates on this connection have been handled.
  ASSERT_TRUE(eventually([&] { return queued(5040) == 1; }));
  std::lock_guard<std::mutex> guard(node->getLock());
  // The queue's counter, its links, the station's list and the station's counter are checked
  // separately, since a replaced vehicle has to leave all four.
  EXPECT_EQ(node->getServiceQueue().getEvCount(), 1);
  EXPECT_EQ(node->getServiceQueue().getHead()->getNext(), nullptr);
  EXPECT_EQ(node->getSlaveNbrList()[0]->evList().size(), 1u);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getEvCount(), 1);
}

TEST_F(MasterLinkTest, QuietConnectionsAreClosed) {
  std::unique_ptr<LinkPeer> answering = connectStation();
  std::unique_ptr<LinkPeer> garbage = connectStation();
  std::unique_ptr<LinkPeer> silent = connectStation();
  answering->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  std::vector<uint8_t> unknown = build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveB);
  unknown[24] = 7; // no such task: not a valid message
  garbage->send(unknown);
  // The station has to be heard before the clock jumps, or it would be closed along with the quiet
  // ones.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> guard(node->getLock());
    return node->getSlaveNbrList()[0]->getHeard() == 1;
  }));

  // No valid first message within 10 s: closed, and the unnamed records go.
  clock_offset = EvcsMasterNode::kFirstMessageTimeout + std::chrono::seconds(1);
  EXPECT_TRUE(closedByMaster(*garbage));
  EXPECT_TRUE(closedByMaster(*silent));
  // Three records shrink to one, the answering station's, which stays at index 0.
  ASSERT_TRUE(eventually([&] { return records() == 1; }));
  {
    std::lock_guard<std::mutex> guard(node->getLock());
    EXPECT_EQ(node->getSlaveNbrList()[0]->getConnected(), 1) << "the station that spoke stays linked";
  }

  // Silent for longer than the record time-out: closed too, its record kept.
  clock_offset = EvcsMasterNode::kSilenceTimeout + std::chrono::seconds(2);
  EXPECT_TRUE(closedByMaster(*answering));
  std::lock_guard<std::mutex> guard(node->getLock());
  ASSERT_EQ(node->getSlaveNbrList().size(), 1u);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getConnected(), 0);
  EXPECT_EQ(node->getSlaveNbrList()[0]->getEvcsSlaveNbrId(), kSlaveA);
}

TEST_F(MasterLinkTest, PeersOffTheSubnetAreRefused) {
  // With all 32 bits set, an address is on the subnet only if it equals the listener's own.
  listener->setPeerNetmask(htonl(0xFFFFFFFF));
  listener->setBindAddress(htonl(INADDR_LOOPBACK + 1)); // 127.0.0.2/32: our 127.0.0.1 is off it
  // Connects directly, because connectStation() waits for a record that must not appear here.
  LinkPeer refused(LinkPeer::connectTo(listener->getPort()));
  std::vector<uint8_t> message;
  EXPECT_FALSE(refused.receive(EVCS_MASTER_POLLING_ACK_TASK_CODE, message, std::chrono::milliseconds(500)));
  EXPECT_EQ(records(), 0u);
}

TEST_F(MasterLinkTest, GroupSettingsGoToLinkedStationsOnly) {
  std::unique_ptr<LinkPeer> station = connectStation();
  station->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, kMasterId, kSlaveA));
  // Settings are matched to stations by serial, so the record has to carry one before the round
  // runs.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> guard(node->getLock());
    return node->getSlaveNbrList()[0]->getEvcsSlaveNbrId() == kSlaveA;
  }));
  {
    std::lock_guard<std::mutex> guard(master_table_lock);
    // 555 comes first and has no record, so its failed delivery is followed by one that must still
    // work.
    for (uint64_t serial : {uint64_t(555), kSlaveA}) {
      // place_slave_config_row only chooses the slot; writing the serial is what claims it, so the
      // second call picks another row.
      SlaveConfigParametersRow &row = slave_config_parameters_response_file[place_slave_config_row(serial)];
      row.serial_number = serial;
      row.offline_charging_current = 10;
      row.phase_connection_sequence[0] = 2;
      row.vip = 1;
    }
  }
  // Set after both rows are complete, since the flag tells the next round to send them. The round
  // clears it again, as the last check shows.
  slave_group_config_update_needed = 1;
  tick(); // 555 has no record: logged, and station A still gets its settings
  std::vector<uint8_t> message;
  ASSERT_TRUE(station->receive(EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE, message));
  evcs_dlbm_message_header_s header;
  slave_config_parameter_response_s settings;
  ASSERT_TRUE(parse_link_header(message.data(), message.size(), header));
  ASSERT_TRUE(parse_link_station_parameters_message(message.data(), message.size(), settings));
  EXPECT_EQ(header.destination_id, kMasterId) << "group settings carry the master's id at offset 8";
  EXPECT_EQ(header.source_id, kSlaveA);
  EXPECT_EQ(settings.offline_charging_current, 10);
  EXPECT_EQ(settings.phase_connection_sequence[0], 2);
  EXPECT_EQ(settings.vip, 1);
  EXPECT_EQ(slave_group_config_update_needed.load(), 0);
}

TEST_F(MasterLinkTest, AThirtyFirstStationIsTurnedAway) {
  std::vector<std::unique_ptr<LinkPeer>> stations;
  // The vector keeps the peers open, so every client slot stays taken while the extra one tries.
  for (int i = 0; i < tcp_server_socket::kClientSlots; ++i) stations.push_back(connectStation());
  // The system may still complete the TCP connect, so the refusal shows in the missing poll and
  // the unchanged number of records.
  LinkPeer extra(LinkPeer::connectTo(listener->getPort()));
  std::vector<uint8_t> message;
  EXPECT_FALSE(extra.receive(EVCS_MASTER_POLLING_ACK_TASK_CODE, message, std::chrono::milliseconds(500)));
  EXPECT_EQ(records(), static_cast<size_t>(tcp_server_socket::kClientSlots));
}

} // namespace
