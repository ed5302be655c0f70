/*
 * Runs the station's slave side over a real loopback connection, with the test acting as master.
 * The fixture swaps the global bus and poster for recorders, and a test then goes through
 * configure(), link() and usually poll() before it expects updates. One thread reads from the
 * master as the connector would, while the test calls the node's tick by hand, so timeouts are
 * counted in ticks and need no waiting. Access to the node while that thread runs goes through
 * slave_node_lock.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "critical_section.h"
#include "discovery.h"
#include "link_peer.h"
#include "link_slave.h"
#include "station_config.h"
#include "temp_folder.h"

namespace {

constexpr uint64_t kOwnSerial = 4242;
constexpr uint64_t kMasterId = 900;

// The serial number is passed as text here but comes back as a number in the link messages. The
// minimum differs by phase type, 6 A for one phase and 8 A for three, so a test can tell which one
// was used.
DlmSlaveConfigInfoPost own_parameters(uint32_t phases) {
  DlmSlaveConfigInfoPost post = {};
  std::snprintf(post.serial_number, sizeof(post.serial_number), "%llu", static_cast<unsigned long long>(kOwnSerial));
  post.number_of_phases = phases;
  post.one_phase_min = 6;
  post.three_phase_min = 8;
  post.max = 32;
  post.step = 1;
  std::snprintf(post.cp_mode, sizeof(post.cp_mode), "autoStart");
  return post;
}

// The dlmAvailableCurrent values sent on the bus, in A x 1000.
std::vector<int> available_currents(RecordingBus &bus) {
  std::vector<int> values;
  for (const std::string &frame : bus.sent()) {
    Json::Value root;
    std::istringstream in(frame);
    Json::CharReaderBuilder builder;
    std::string errors;
    // Other frames on the bus are passed over, so the result holds the current limits alone, in
    // sending order.
    if (Json::parseFromStream(builder, in, &root, &errors) && root.isMember("dlmAvailableCurrent"))
      values.push_back(root["dlmAvailableCurrent"]["current"].asInt());
  }
  return values;
}

// This station's slave side against a master played by the test on loopback.
class SlaveLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    init_critical_section_variables();
    bus_link = &bus;
    saved_poster = proc_queue_poster;
    proc_queue_poster = &poster;
    // The slave side keeps its state in globals. Resetting them here stops one test's vehicle,
    // settings or kept alarms from reaching the next.
    slave_config_file = SlaveConfigFile();
    slave_config_status = 0;
    add_ev = 0;
    previous_charge_point_status = 0;
    slave_kept_alarms.clear();
    listen_descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one and getsockname reads it back. Test
    // runs side by side do not collide that way.
    bind(listen_descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listen_descriptor, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listen_descriptor, 3);
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    set_master_address(htonl(INADDR_LOOPBACK));
  }

  // The order matters. Closing the master's end lets the reading thread finish, and it must be
  // joined before the node and the connector it uses are destroyed. The bus and poster pointers go
  // last, as they refer to members of this fixture.
  void TearDown() override {
    master.reset();
    if (reading.joinable()) reading.join();
    close(listen_descriptor);
    EvcsSlaveNodePtr.reset();
    slave_connector.reset();
    bus_link = nullptr;
    proc_queue_poster = saved_poster;
  }

  // Parameters come before the node, the order in which the tests expect the station to start up.
  void configure(uint32_t phases) {
    EvcsSlaveConfigUpdate(own_parameters(phases));
    create_slave_node(port);
  }

  // The connector's work for one connection: connect, tell the master, read.
  void link() {
    // Connecting before accepting works on one thread because the listening socket completes the
    // connection in its backlog; accept then merely collects it.
    ASSERT_EQ(slave_connector->tcp_client_connect(), 1);
    master.reset(new LinkPeer(accept(listen_descriptor, nullptr, nullptr)));
    {
      std::lock_guard<std::mutex> guard(slave_node_lock);
      EvcsSlaveNodePtr->linkUp();
    }
    // The reading loop blocks, so it gets a thread of its own and takes the lock as an argument to
    // guard the node it shares with the test.
    reading = std::thread([] { slave_connector->tcp_client_maintenance(*EvcsSlaveNodePtr, slave_node_lock); });
  }

  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) lbclient_node_tick();
  }

  void poll() { master->send(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, 0, kMasterId)); }

  // The reading thread changes the link state when a poll arrives, hence the lock.
  bool linked() {
    std::lock_guard<std::mutex> guard(slave_node_lock);
    return EvcsSlaveNodePtr->getLinked() == 1;
  }

  RecordingBus bus;
  RecordingPoster poster;
  ProcQueuePoster *saved_poster = nullptr;
  int listen_descriptor = -1;
  uint16_t port = 0;
  std::unique_ptr<LinkPeer> master;
  std::thread reading;
};

// Follows a station from its first settings to its first contact with the master.
TEST_F(SlaveLinkTest, FirstParametersGiveTheMinimumAndTheStartAlarmWaitsForTheLink) {
  EvcsSlaveConfigUpdate(own_parameters(3));
  EvcsSlaveConfigUpdate(own_parameters(3));
  // Three phases select the 8 A minimum, sent as 8 x 1000 = 8000. The second, identical call must
  // not send it again.
  EXPECT_EQ(available_currents(bus), std::vector<int>{8000}) << "three-phase minimum, once";
  EXPECT_EQ(slave_config_file.getEffectiveMin(), 8);
  EXPECT_EQ(poster.posted(), (std::vector<std::pair<int, uint8_t>>{{2239, 4}})) << "the start alarm, queued once";
  EXPECT_EQ(slave_kept_alarms.size(), 0u);
  DlmAlarmInfo alarm = {};
  alarm.alarm_id = dlbmStart;
  alarm.serial_number = kOwnSerial;
  // Without a connection the alarm is kept in slave_kept_alarms and delivered once the link is up.
  EvcsSlaveAlarmDetermination(alarm);
  EXPECT_EQ(slave_kept_alarms.size(), 1u);

  create_slave_node(port);
  link();
  std::vector<uint8_t> message;
  // Parameters, charge-point information and kept alarm are expected in this order. As receive()
  // drops what it skips, a message sent too early would make a later call time out.
  ASSERT_TRUE(master->receive(EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE, message));
  slave_config_parameter_response_s parameters;
  ASSERT_TRUE(parse_link_station_parameters_message(message.data(), message.size(), parameters));
  EXPECT_EQ(parameters.serial_number, kOwnSerial);
  EXPECT_EQ(parameters.three_phase_min, 8);
  EXPECT_EQ(parameters.cp_mode, 2);
  ASSERT_TRUE(master->receive(EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, message));
  ASSERT_TRUE(master->receive(EVCS_MASTER_ALARM_INFORMATION_TASK_CODE, message));
  DlmAlarmInfo sent;
  ASSERT_TRUE(parse_link_alarm_message(message.data(), message.size(), sent));
  EXPECT_EQ(sent.alarm_id, static_cast<uint32_t>(dlbmStart));
  EXPECT_TRUE(slave_kept_alarms.empty());
}

// Two polls in one send may reach the station in a single read. Answering just the first would
// leave the second one waiting in the buffer.
TEST_F(SlaveLinkTest, PollsAreAnsweredEvenWhenTheyArriveTogether) {
  configure(3);
  link();
  std::vector<uint8_t> two = build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, 0, kMasterId);
  const std::vector<uint8_t> second = two;
  two.insert(two.end(), second.begin(), second.end());
  master->send(two);
  std::vector<uint8_t> answer;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(master->receive(EVCS_MASTER_POLLING_ACK_TASK_CODE, answer)) << i;
    evcs_dlbm_message_header_s header;
    ASSERT_TRUE(parse_link_header(answer.data(), answer.size(), header));
    // The answer goes to the id the poll came from, with the station's own serial number as the
    // source.
    EXPECT_EQ(header.destination_id, kMasterId);
    EXPECT_EQ(header.source_id, kOwnSerial);
  }
}

// Follows a vehicle from arrival through an allowance to departure.
TEST_F(SlaveLinkTest, VehicleIsReportedAndOnlyItsOwnAllowanceTaken) {
  configure(3);
  link();
  poll();
  // The poll is handled on the reading thread, so the test has to wait for its effect before it
  // ticks.
  ASSERT_TRUE(eventually([&] { return linked(); }));
  // Status 2 makes the station report a vehicle under its own serial number, at the configured
  // maximum of 32 A. Status 0 further down makes the entry disappear again.
  EvcsSlaveChargePointStatusUpdate(2);
  tick();
  std::vector<uint8_t> message;
  evcs_station_update_s update;
  ASSERT_TRUE(master->receive(EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE, message));
  ASSERT_TRUE(parse_link_update_message(message.data(), message.size(), update));
  ASSERT_EQ(update.ev_entries.size(), 1u);
  EXPECT_EQ(update.ev_entries[0].ev_id, kOwnSerial);
  EXPECT_EQ(update.ev_entries[0].charge_current[1], 32);

  TempFolder folder;
  const std::string info = folder.file("EvcsSlaveNodeInfoFile.txt");
  {
    std::lock_guard<std::mutex> guard(slave_node_lock);
    // The path is set before the allowance is sent, so that the node writes into the temporary
    // folder.
    EvcsSlaveNodePtr->setInfoFilePath(info);
  }
  const size_t before = available_currents(bus).size();
  evcs_station_update_s foreign;
  foreign.ev_entries.push_back(update.ev_entries[0]);
  // An entry with another station's id must leave no trace on the bus, even though the message
  // itself is addressed to this station.
  foreign.ev_entries[0].ev_id = kOwnSerial + 1;
  foreign.ev_entries[0].available_current[0] = 20;
  master->send(build_link_update_message(kOwnSerial, kMasterId, foreign));
  // A pause of 0 A reaches the agent as 0, not as the minimum.
  evcs_station_update_s pause;
  pause.ev_entries.push_back(update.ev_entries[0]);
  for (uint16_t &available : pause.ev_entries[0].available_current) available = 0;
  master->send(build_link_update_message(kOwnSerial, kMasterId, pause));
  ASSERT_TRUE(eventually([&] { return available_currents(bus).size() > before; }));
  // The foreign message went out first, so exactly one new value shows that it was ignored. The
  // short pause gives a surplus frame time to appear before counting.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<int> values = available_currents(bus);
  ASSERT_EQ(values.size(), before + 1);
  EXPECT_EQ(values.back(), 0);
  std::ifstream in(info);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char *line : {"EVCS Serial No:4242\n", "EVCS Num Of Phase:3\n", "EVCS Vip:0\n", "Phase Type: THREE \n",
                           "Instant [P2] Available Current:0\n", "Instant [P3] Max Current:32\n\n\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

  EvcsSlaveChargePointStatusUpdate(0);
  tick();
  ASSERT_TRUE(master->receive(EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE, message));
  ASSERT_TRUE(parse_link_update_message(message.data(), message.size(), update));
  EXPECT_TRUE(update.ev_entries.empty());
}

// Silence is measured in ticks since the poll: 15 change nothing, and the 16th sends the minimum
// of 8000. Another 20 must not repeat it, so the fallback happens once per loss.
TEST_F(SlaveLinkTest, LostMasterGivesOneFallbackToTheMinimum) {
  configure(3);
  link();
  poll();
  ASSERT_TRUE(eventually([&] { return linked(); }));
  const size_t before = available_currents(bus).size();
  tick(15);
  EXPECT_EQ(available_currents(bus).size(), before);
  tick();
  ASSERT_EQ(available_currents(bus).size(), before + 1);
  EXPECT_EQ(available_currents(bus).back(), 8000);
  tick(20);
  EXPECT_EQ(available_currents(bus).size(), before + 1);
}

// Covers a vehicle that is there before the node exists: its status is remembered and the new node
// starts out with it.
TEST_F(SlaveLinkTest, VehiclePluggedBeforeTheNodeIsReportedOnceLinked) {
  EvcsSlaveConfigUpdate(own_parameters(1));
  EvcsSlaveChargePointStatusUpdate(2); // no node yet
  create_slave_node(port);
  ASSERT_NE(EvcsSlaveNodePtr->getEv(), nullptr);
  // Updates before the link exist are kept, not sent.
  SlaveCurrentValueConfigUpdate({"", {15500, 200, 0}, {"P1", "P2", "P3"}});
  // The node owns this pointer, so it is valid only while the vehicle stays. Reading it without
  // the lock is fine here because the reading thread has not been started yet.
  EvcsEvNode *ev = EvcsSlaveNodePtr->getEv();
  // Measured values are in thousandths of an ampere and become whole amperes: 15500 gives 16,
  // while 200 gives 0.
  EXPECT_EQ(ev->getInstantChargeCurrent(0), 16);
  EXPECT_EQ(ev->getInstantChargeCurrent(1), 0);
  EXPECT_EQ(ev->getPhaseNo(), 0);
  SlaveCurrentValueConfigUpdate({"", {40000, 0, 0}, {"P1", "P2", "P3"}});
  // 40000 would be 40 A and is capped at the configured maximum of 32.
  EXPECT_EQ(ev->getInstantChargeCurrent(0), 32);
  SlaveCurrentValueConfigUpdate({"", {199, 199, 199}, {"P1", "P2", "P3"}});
  EXPECT_EQ(ev->getInstantChargeCurrent(0), 0);
  // A tick without a connection must do no harm; the vehicle still has to be reported after
  // linking.
  tick();
  link();
  poll();
  ASSERT_TRUE(eventually([&] { return linked(); }));
  tick();
  std::vector<uint8_t> message;
  evcs_station_update_s update;
  ASSERT_TRUE(master->receive(EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE, message));
  ASSERT_TRUE(parse_link_update_message(message.data(), message.size(), update));
  // The last measured current was 0 A, yet the entry is still sent: being plugged in counts, not
  // drawing current.
  EXPECT_EQ(update.ev_entries.size(), 1u);
  EXPECT_EQ(update.phase_no, 0);
}

} // namespace
