/*
 * Runs the station's end of the link: tcp_client_exec connects, reads and reconnects for ever,
 * while other callers bring in configuration, status, measured currents, alarms and a periodic
 * tick. They share the node, its connection, the kept alarms and slave_config_file under
 * slave_node_lock, which the entry points take and the node's methods expect to be held. Changes
 * to the vehicle set update_pending, and the tick sends them as one update once a master has
 * polled. The master's updates bring back the allowance, which is stored in the vehicle and
 * published from there.
 */
#include "link_slave.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "bus_messages.h"
#include "critical_section.h"
#include "discovery.h"
#include "link_ev_entry.h"
#include "logging.h"
#include "master_tables.h"
#include "station_config.h"

// Taken before the configuration section or master_table_lock when two are needed, as some senders
// and the current update do. Code that holds either of those must not wait for this one, or two
// threads could block each other.
std::mutex slave_node_lock;
// The node keeps a plain pointer to the connector, so the connector has to outlive it.
std::unique_ptr<tcp_client_socket> slave_connector;
std::unique_ptr<EvcsSlaveNode> EvcsSlaveNodePtr;
// The last measured current in whole amperes, rounded up and held at the station's maximum.
uint16_t charge_current = 0;
// 1 while a reported vehicle is present. Measured currents reach the vehicle only while it is set,
// and status 0 removes the vehicle only then.
uint8_t add_ev = 0;
uint8_t previous_charge_point_status = 0;
// Kept outside the node, so alarms raised before the node exists wait here too, and a broken
// connection does not lose them. Oldest first.
std::deque<DlmAlarmInfo> slave_kept_alarms;

namespace {

constexpr int kRetryMs = 500;
constexpr uint32_t kMasterLostTicks = 15;
// The program raises at most a start and a stop alarm; room for a few more.
constexpr size_t kMaxKeptAlarms = 8;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The position in the table is the number that goes over the link, so the order must not change:
// "acceptAll" gives 1. A text that is not in the table gives 4.
uint8_t cp_mode_number(const char *text) {
  static const char *const kModes[] = {"locallist", "acceptAll", "autoStart", "ocppList"};
  for (uint8_t i = 0; i < 4; ++i)
    if (std::strcmp(text, kModes[i]) == 0) return i;
  return 4;
}

// The vehicle's allowance on the phase that stands for it.
uint16_t own_allowance(const EvcsEvNode &ev) { return ev.getInstantAvailableCurrent(ev.mainPhase() % 3); }

// The allowance is stored before the notification goes out. Without a vehicle the last stored
// value stays and only the notification is sent.
void publish_allowance(const EvcsEvNode *ev) {
  if (ev != nullptr) slave_ev_available_current = own_allowance(*ev);
  zeromqSenderFunction(1);
}

void keep_alarm(const DlmAlarmInfo &alarm) {
  // When the list is full the new alarm is the one lost, so the earlier ones keep their order.
  if (slave_kept_alarms.size() >= kMaxKeptAlarms) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "alarm %u dropped: %u alarms already wait for the link\n",
                alarm.alarm_id, static_cast<unsigned>(slave_kept_alarms.size()));
    return;
  }
  slave_kept_alarms.push_back(alarm);
}

// The phase connection sequence of the station in the master's table (only
// the master station itself has its own row there).
bool station_phase_connection_sequence(uint64_t serial, uint8_t (&sequence)[3]) {
  // The row number holds only while the table is locked, so the search and the copy share one
  // lock. Without a row the caller's sequence is left untouched.
  std::lock_guard<std::mutex> guard(master_table_lock);
  const int row = find_slave_config_row(serial);
  if (row < 0) return false;
  std::memcpy(sequence, slave_config_parameters_response_file[row].phase_connection_sequence, 3);
  return true;
}

} // namespace

long evcs_socket::SendBuff(const uint8_t *message, size_t length) {
  // Without MSG_NOSIGNAL, writing to a connection the master has closed would raise SIGPIPE, which
  // ends the process by default. With it the send just returns an error.
  return send(socket_descriptor, message, length, MSG_NOSIGNAL);
}

long evcs_socket::ReceiveBuff(uint8_t *buffer, size_t length) { return recv(socket_descriptor, buffer, length, 0); }

tcp_client_socket::tcp_client_socket(uint16_t port) : port(port) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "TCP Client Socket Created, Port No: %x\n", port);
}

// Returns 1 with the new descriptor in place, or 0 with nothing left open, so the caller can
// simply try again.
int tcp_client_socket::tcp_client_connect() {
  char address_text[32];
  {
    // The address is copied under its own lock, which is released before connect, as that can
    // block for a long time.
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    std::memcpy(address_text, master_ip_addr_str, sizeof(address_text));
  }
  address_text[sizeof(address_text) - 1] = '\0';
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "\n Master IP Adress: %s \n", address_text);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, address_text, &address.sin_addr) != 1) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "\nInvalid address/ Address not supported \n");
    return 0;
  }
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "\n Socket creation error \n");
    return 0;
  }
  if (connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "\nConnection Failed \n");
    close(descriptor);
    return 0;
  }
  // Sends run with slave_node_lock held, so a master that stops reading could otherwise hold up
  // the tick and the other entry points. The limit is set after connect and therefore does not
  // shorten connecting.
  const timeval send_timeout = {1, 0};
  setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof(send_timeout));
  std::lock_guard<std::mutex> guard(slave_node_lock); // the senders look at the connection
  socket_in_use.setSocketDescriptor(descriptor);
  connected = 1;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nClient Connect Completed \n");
  return 1;
}

void tcp_client_socket::tcp_client_maintenance(EvcsSlaveNode &node, std::mutex &node_lock) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nTCP Maintenance Started, Port No:%d \n", port);
  uint8_t bytes[EVCS_LINK_BUFFER_SIZE];
  for (;;) {
    // Waits without the lock, so ticks, status changes and alarms go on while the master is
    // silent. The lock is taken only when there is something to handle.
    const long count = socket_in_use.ReceiveBuff(bytes, sizeof(bytes));
    // A signal that interrupts the wait is no end of the link.
    if (count < 0 && errno == EINTR) continue;
    std::lock_guard<std::mutex> guard(node_lock);
    if (count <= 0) {
      logStandard(LOG_COLOUR_ERR, LOG_ERR, "TCP Server Read Length Error:  line: %d, Length: %d, Socket: %d\n",
                  __LINE__, static_cast<int>(count), socket_in_use.getSocketDescriptor());
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "link to the master %s, connecting again\n",
                  count == 0 ? "ended" : std::strerror(errno));
      // All of this happens under one hold of the lock. Otherwise a sender could still see the
      // link as connected and write to a closed descriptor number, which the system may already
      // have given to something else.
      node.linkDown();
      close(socket_in_use.getSocketDescriptor());
      socket_in_use.setSocketDescriptor(-1);
      connected = 0;
      return;
    }
    node.SlaveClientSocketRead(bytes, static_cast<size_t>(count));
  }
}

// A three-phase station gets phase_no 3, which stands for all phases and not for an index. A
// station with one phase starts with phase_no 1 until a measurement shows which phase it uses. The
// connector is only borrowed.
EvcsSlaveNode::EvcsSlaveNode(uint64_t serial, uint8_t number_of_phases, uint16_t minimum, uint16_t maximum,
                             tcp_client_socket *connector)
    : own_id(serial), maximum_current{maximum, maximum, maximum}, minimum_current(minimum),
      three_phase(number_of_phases == 3 ? 1 : 0), phase_no(number_of_phases == 3 ? 3 : number_of_phases),
      connector(connector) {}

void EvcsSlaveNode::AddEvToSlaveNode() {
  // A second call changes nothing, so the vehicle count goes up only once per vehicle.
  if (ev) return;
  ev.reset(new EvcsEvNode);
  // The vehicle carries the station's serial as its id, and MasterUpdateMessage accepts an
  // allowance only under that id.
  ev->setEvId(own_id);
  ev->setEvType(1);
  ev->setQueuePosition(0);
  ev->setChargingTime(0);
  ev->setChanged(1);
  ev->setPhaseType(static_cast<uint8_t>(three_phase));
  ev->setPhaseNo(static_cast<uint8_t>(phase_no));
  ev->setVip(vip);
  // Until something is measured or allotted, the vehicle counts as drawing the maximum and being
  // allowed the minimum. With limits of 6 and 32 it starts with a charge current of 32 and an
  // available current of 6 on each phase.
  for (int p = 0; p < 3; ++p) {
    ev->setInstantChargeCurrent(p, maximum_current[p]);
    ev->setInstantAvailableCurrent(p, minimum_current);
    ev->setInstantMinCurrent(p, minimum_current);
    ev->setInstantMaxCurrent(p, maximum_current[p]);
  }
  ++evcs_num_of_connected_ev;
  update_pending = 1;
}

// The next update then carries no entry, which is how the master learns that the vehicle has gone.
void EvcsSlaveNode::DeleteEvFromSlaveNode() {
  if (!ev) return;
  ev.reset();
  --evcs_num_of_connected_ev;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "evcs_num_of_connected_ev azaldi = %x\n", evcs_num_of_connected_ev);
  update_pending = 1;
}

// Sends one whole message or gives the connection up. On failure it only shuts the socket down:
// the reading thread still uses the descriptor, wakes from its receive and closes it in
// tcp_client_maintenance.
bool EvcsSlaveNode::SendDataToMaster(const std::vector<uint8_t> &message) {
  if (!connected()) return false;
  evcs_socket &link = connector->getEvcsSocket();
  const long sent = link.SendBuff(message.data(), message.size());
  // A partial send counts as a failure too, since the rest of a cut message would be taken from
  // the next one and each later boundary would be wrong.
  if (sent == static_cast<long>(message.size())) return true;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Send Data Error over socket Length: %x, Result:%d, Line: %d\n",
              static_cast<unsigned>(message.size()), static_cast<int>(sent), __LINE__);
  // The connector sees the link end and connects again.
  shutdown(link.getSocketDescriptor(), SHUT_RDWR);
  return false;
}

// Sends one of the messages that are not tied to a poll or the tick. The alarm is needed only for
// the alarm task, where null sends nothing. The result is not returned, so callers that must know
// use the Send methods directly.
void EvcsSlaveNode::SendPyyMessageToMaster(uint8_t task, const DlmAlarmInfo *alarm) {
  switch (task) {
  case EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE:
    if (SendMasterGroupCpInformationMessage())
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE!\n");
    break;
  case EVCS_MASTER_ALARM_INFORMATION_TASK_CODE:
    if (alarm != nullptr && SendMasterAlarmInformationMessage(*alarm))
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_ALARM_INFORMATION_TASK_CODE!\n");
    break;
  case EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE:
    if (SendConfigParametersResponseMessage())
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE,
                  "SLAVE MSG SENT OK: EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE!\n");
    break;
  default:
    break;
  }
}

bool EvcsSlaveNode::SendConfigParametersResponseMessage() {
  slave_config_parameter_response_s record;
  record.serial_number = slave_config_file.getSerialNumber();
  record.number_of_phases = slave_config_file.getNumberOfPhases();
  record.one_phase_min = slave_config_file.get1pMin();
  record.three_phase_min = slave_config_file.get3pMin();
  record.max_current = slave_config_file.getMax();
  record.current_step = slave_config_file.getStep();
  record.vip = slave_config_file.getVip();
  record.cp_mode = slave_config_file.getCpMode();
  // The offline current and the phase sequence are set by the master in the group settings. This
  // record therefore carries 0 and the default sequence 0, 1, 2 for them.
  record.offline_charging_current = 0;
  {
    // The network address and MAC belong to the configuration section and are copied together, so
    // the pair matches.
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    record.scpr_ip_addr = main_ip_address;
    std::memcpy(record.mac_addr, main_hw_addr, sizeof(record.mac_addr));
  }
  record.mac_addr[sizeof(record.mac_addr) - 1] = '\0';
  return SendDataToMaster(build_link_station_parameters_message(master_id, own_id, record));
}

bool EvcsSlaveNode::SendMasterGroupCpInformationMessage() {
  master_cp_information_s record;
  record.serial_number = slave_config_file.getSerialNumber();
  record.charge_point_status = slave_config_file.getChargePointStatus();
  for (int p = 0; p < 3; ++p) {
    // With status 0 or no vehicle there is no allowance to report, so the station's effective
    // minimum stands in for each phase.
    const uint16_t allowance = record.charge_point_status == 0 || !ev
                                   ? slave_config_file.getEffectiveMin()
                                   : ev->getInstantAvailableCurrent(p);
    // The message has one byte per phase. An allowance of 300 is sent as 255, where a plain cast
    // would give 44.
    record.allowance[p] = static_cast<uint8_t>(allowance > 255 ? 255 : allowance);
  }
  return SendDataToMaster(build_link_cp_information_message(master_id, own_id, record));
}

bool EvcsSlaveNode::SendMasterAlarmInformationMessage(const DlmAlarmInfo &alarm) {
  return SendDataToMaster(build_link_alarm_message(master_id, own_id, alarm));
}

// The station's limits go out in each update, the entry only while a vehicle is there. False tells
// the tick to keep the update pending.
bool EvcsSlaveNode::SendUpdateMessageToMaster() {
  evcs_station_update_s update;
  for (int p = 0; p < 3; ++p) update.max_current[p] = maximum_current[p];
  update.min_current = minimum_current;
  update.three_phase = static_cast<uint8_t>(three_phase);
  update.phase_no = static_cast<uint8_t>(phase_no);
  update.vip = vip;
  if (ev) {
    EvcsEvEntry entry = ev_entry_from_node(*ev);
    // The position in the queue comes from the master, so the station does not send its copy back.
    entry.queue_position = 0;
    update.ev_entries.push_back(entry);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "evcs_num_of_connected_ev = %x\n", evcs_num_of_connected_ev);
  }
  if (!SendDataToMaster(build_link_update_message(master_id, own_id, update))) return false;
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE!\n");
  return true;
}

void EvcsSlaveNode::sendOrKeepAlarm(const DlmAlarmInfo &alarm) {
  // A new alarm may not overtake those already waiting, so it is sent directly only when none are.
  // If the send fails it joins the list.
  if (connected() && slave_kept_alarms.empty() && SendMasterAlarmInformationMessage(alarm)) {
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_ALARM_INFORMATION_TASK_CODE!\n");
    return;
  }
  keep_alarm(alarm);
}

void EvcsSlaveNode::sendKeptAlarms() {
  while (!slave_kept_alarms.empty() && connected()) {
    // An alarm leaves the list only after its send worked. On failure it stays at the front, and
    // the next tick or connection tries it again.
    if (!SendMasterAlarmInformationMessage(slave_kept_alarms.front())) return;
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_ALARM_INFORMATION_TASK_CODE!\n");
    slave_kept_alarms.pop_front();
  }
}

// Called once per connection, before its first read. The station record goes first, then its
// status and the waiting alarms, none of which wait for a poll. The pending flag makes the tick
// send the vehicle again, because the master may hold nothing of the earlier connection.
void EvcsSlaveNode::linkUp() {
  receive_buffer.clear();
  SendPyyMessageToMaster(EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE, nullptr);
  SendPyyMessageToMaster(EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, nullptr);
  sendKeptAlarms();
  update_pending = 1;
}

// A message cut off by the break cannot be completed by bytes from a new connection. The count of
// missed polls is not reset, so a break that lasts is still reported as a lost master.
void EvcsSlaveNode::linkDown() { receive_buffer.clear(); }

void EvcsSlaveNode::SlaveClientSocketRead(const uint8_t *bytes, size_t count) {
  receive_buffer.append(bytes, count);
  std::vector<uint8_t> message;
  evcs_dlbm_message_header_s header;
  // One read may complete several messages or none. Handling goes on until only an unfinished rest
  // is buffered.
  while (next_link_message(receive_buffer, message, header, "MESSAGE TASK CODE CRITIC ERROR Line: %d\n")) {
    switch (header.task_code) {
    case EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE: {
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG RECEIVED OK: UPDATE MESSAGE\n");
      evcs_station_update_s update;
      if (parse_link_update_message(message.data(), message.size(), update)) MasterUpdateMessage(update);
      break;
    }
    case EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE: {
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG RECEIVED OK: SLAVE_GROUP_CONFIG_PARAMETERS\n");
      slave_config_parameter_response_s record;
      if (parse_link_station_parameters_message(message.data(), message.size(), record))
        SlaveGroupConfigParametersMessageReceived(record);
      break;
    }
    case EVCS_MASTER_POLLING_ACK_TASK_CODE:
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG RECEIVED OK: POLLING\n");
      EvcsPolling(header);
      break;
    // The charge point and alarm messages go only from the station to the master, so they are
    // ignored when they arrive here.
    default:
      break;
    }
  }
}

void EvcsSlaveNode::EvcsPolling(const evcs_dlbm_message_header_s &header) {
  // The master's id is learned from its poll and used as the destination of what is sent
  // afterwards.
  master_id = header.source_id;
  // From here on the tick may send updates and count missed polls.
  linked = 1;
  // Clearing both fields ends a reported loss and lets a later one be reported again.
  missed_poll_count = 0;
  master_lost = 0;
  if (SendDataToMaster(build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE, master_id, own_id)))
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "SLAVE MSG SENT OK: EVCS_MASTER_POLLING_ACK_TASK_CODE!\n");
}

void EvcsSlaveNode::MasterUpdateMessage(const evcs_station_update_s &update) {
  // An allowance can still arrive after the vehicle has left, and then there is nothing to apply
  // it to.
  if (!ev) return;
  if (update.ev_entries.empty()) return;
  // The reader accepts at most one entry, so the first is the only one.
  const EvcsEvEntry &entry = update.ev_entries[0];
  if (entry.ev_id != own_id) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "allowance for vehicle %llu ignored: not this station's\n",
                static_cast<unsigned long long>(entry.ev_id));
    return;
  }
  for (int p = 0; p < 3; ++p) {
    ev->setInstantAvailableCurrent(p, entry.available_current[p]);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "EV Phase No: %d, EV Available Current: %x\n", p,
                entry.available_current[p]);
  }
  ev->setQueuePosition(entry.queue_position);
  ShowSlaveNodeInfo();
  // Published last, when all three phases hold values from the same message.
  publish_allowance(ev.get());
}

// Takes over only what the group decides. The current limits, the step and the phase count in the
// record are not used, as the station has its own.
void EvcsSlaveNode::SlaveGroupConfigParametersMessageReceived(const slave_config_parameter_response_s &record) {
  slave_config_file.setOfflineChargingCurrent(record.offline_charging_current);
  for (int p = 0; p < 3; ++p) slave_config_file.setPhaseConnectionSequence(p, record.phase_connection_sequence[p]);
  slave_config_file.setCpMode(record.cp_mode);
  slave_config_file.setVip(record.vip);
  // The node's copy goes into later updates and to a vehicle that is added later.
  vip = record.vip;
}

// One tick, with the lock held by the caller. Waiting alarms go first, then a pending update, and
// the missed poll is counted last.
void EvcsSlaveNode::EvcsSlaveNodeMaintenance() {
  ++tick_counter;
  sendKeptAlarms();
  EvcsSlaveNodeUpdateMaintenance();
  EvcsSlaveNodeDisconnectMaintenance();
}

void EvcsSlaveNode::EvcsSlaveNodeUpdateMaintenance() {
  // Cleared only after a successful send, so a failed update is repeated on the next tick. Several
  // changes between two ticks go out as one update with the latest values.
  if (linked && update_pending && SendUpdateMessageToMaster()) update_pending = 0;
}

void EvcsSlaveNode::EvcsSlaveNodeDisconnectMaintenance() {
  // Nothing is counted before the first poll, and a loss is reported only once until the next
  // poll.
  if (!linked || master_lost) return;
  // A poll sets the count to 0 and each tick without one adds 1 after this test. Fifteen ticks
  // bring it to 15, and the sixteenth finds it there and reports the loss.
  if (missed_poll_count == kMasterLostTicks) {
    master_lost = 1;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Slave Device Master Disconnect Detected\n");
    zeromqSenderFunction(13);
  }
  ++missed_poll_count;
}

void EvcsSlaveNode::ShowSlaveNodeInfo() const {
  // Opening with trunc replaces the old contents, so the file shows only the state at the last
  // accepted allowance.
  std::ofstream out(info_file_path, std::ios::trunc);
  if (!out.is_open()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "slave information file %s cannot be written\n", info_file_path.c_str());
    return;
  }
  const SlaveConfigFile &c = slave_config_file;
  // The 8-bit fields are converted to unsigned because a stream would print them as characters.
  out << "EVCS Serial No:" << c.getSerialNumber() << "\n"
      << "EVCS Charge Point Status:" << unsigned(c.getChargePointStatus()) << "\n"
      << "EVCS Num Of Phase:" << unsigned(c.getNumberOfPhases()) << "\n"
      << "EVCS 1p Min:" << c.get1pMin() << "\n"
      << "EVCS 3p Min:" << c.get3pMin() << "\n"
      << "EVCS Max:" << c.getMax() << "\n"
      << "EVCS Step:" << c.getStep() << "\n"
      << "EVCS OCPP Enabled:" << unsigned(c.getCpMode()) << "\n"
      << "EVCS Offline Charging Current:" << unsigned(c.getOfflineChargingCurrent()) << "\n";
  for (int p = 0; p < 3; ++p)
    out << "EVCS Connection Sequence P" << p + 1 << ":" << unsigned(c.getPhaseConnectionSequence(p)) << "\n";
  out << "EVCS Vip:" << (c.getVip() ? 1 : 0) << "\n"
      << "EV Current Info:\n"
      << "----------------------------\n";
  // Without a vehicle the file ends after the heading of its section.
  if (!ev) return;
  const uint8_t type = ev->getPhaseType();
  out << (type == 0 ? "Phase Type: MONO \n" : type == 1 ? "Phase Type: THREE \n" : "Phase Type: UNKNOWN \n");
  for (int p = 0; p < 3; ++p) {
    const std::string name = "Instant [P" + std::to_string(p + 1) + "] ";
    out << name << "Charge Current:" << ev->getInstantChargeCurrent(p) << "\n"
        << name << "Available Current:" << ev->getInstantAvailableCurrent(p) << "\n"
        << name << "Min Current:" << ev->getInstantMinCurrent(p) << "\n"
        << name << "Max Current:" << ev->getInstantMaxCurrent(p) << "\n"
        << (p == 2 ? "\n\n" : "\n");
  }
}

void create_slave_node(uint16_t port) {
  std::lock_guard<std::mutex> guard(slave_node_lock);
  slave_connector.reset(new tcp_client_socket(port));
  // The phase count and limits are copied into the node here, so the configuration must already be
  // valid. tcp_client_exec waits for that before it calls this.
  EvcsSlaveNodePtr.reset(new EvcsSlaveNode(slave_config_file.getSerialNumber(), slave_config_file.getNumberOfPhases(),
                                           slave_config_file.getEffectiveMin(), slave_config_file.getMax(),
                                           slave_connector.get()));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "SlaveNode Created!\n");
  // A vehicle that was plugged in before the node existed is reported too.
  if (slave_config_file.getChargePointStatus() != 0) {
    EvcsSlaveNodePtr->AddEvToSlaveNode();
    // Marks the vehicle as reported, so a later status 0 removes it again.
    add_ev = 1;
  }
}

// The body of the connecting thread, which does not return. It waits for a valid configuration,
// creates the node once and then repeats connecting, announcing the station and reading until the
// link ends.
void tcp_client_exec() {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "tcp_client_exec run\n");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "LBClientProc::tcp_client_exec(): %d\n", static_cast<int>(syscall(SYS_gettid)));
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(slave_node_lock);
      // EvcsSlaveConfigUpdate sets this flag. The lock is released before each pause so that the
      // update can get in.
      if (slave_config_file.getValid()) break;
    }
    sleep_ms(kRetryMs);
  }
  create_slave_node(EVCS_LINK_PORT);
  for (;;) {
    bool have_address;
    {
      CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
      // Read again in each round, so an address that is found later is picked up without a
      // restart.
      have_address = master_ip_addr != 0;
    }
    if (!have_address || !slave_connector->tcp_client_connect()) {
      if (!have_address) logStandard(LOG_COLOUR_ERR, LOG_ERR, "!!!! Master IP Address Failed !!!!\n");
      sleep_ms(kRetryMs);
      continue;
    }
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "TCP Client Maintenance Starting...\n");
    {
      std::lock_guard<std::mutex> guard(slave_node_lock);
      // Must come before the reading starts, because it empties the receive buffer.
      EvcsSlaveNodePtr->linkUp();
    }
    slave_connector->tcp_client_maintenance(*EvcsSlaveNodePtr, slave_node_lock);
    // Without this pause, a master that accepts and closes at once would be called again in a
    // tight loop.
    sleep_ms(kRetryMs);
  }
}

void EvcsSlaveConfigUpdate(const DlmSlaveConfigInfoPost &parameters) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "EvcsSlaveConfigUpdate\n");
  std::lock_guard<std::mutex> guard(slave_node_lock);
  // The fields may be filled to their full width without a terminator, so each copy has one more
  // zero byte. A serial text that does not start with a number gives 0.
  char serial[sizeof(parameters.serial_number) + 1] = {};
  std::memcpy(serial, parameters.serial_number, sizeof(parameters.serial_number));
  char cp_mode[sizeof(parameters.cp_mode) + 1] = {};
  std::memcpy(cp_mode, parameters.cp_mode, sizeof(parameters.cp_mode));
  slave_config_file.setSerialNumber(std::strtoull(serial, nullptr, 10));
  slave_config_file.set1pMin(static_cast<uint16_t>(parameters.one_phase_min));
  slave_config_file.set3pMin(static_cast<uint16_t>(parameters.three_phase_min));
  slave_config_file.setMax(static_cast<uint16_t>(parameters.max));
  slave_config_file.setCpMode(cp_mode_number(cp_mode));
  slave_config_file.setNumberOfPhases(static_cast<uint8_t>(parameters.number_of_phases));
  // The minimum that applies depends on the wiring. With minimums of 6 for one phase and 8 for
  // three, a three-phase station uses 8.
  slave_config_file.setEffectiveMin(static_cast<uint16_t>(parameters.number_of_phases == 3 ? parameters.three_phase_min
                                                                                           : parameters.one_phase_min));
  slave_config_file.setStep(static_cast<uint16_t>(parameters.step));
  slave_config_file.setValid(1);
  if (EvcsSlaveNodePtr) {
    // The record goes out at once if the link is up. If not, the send does nothing and linkUp
    // sends it with the next connection.
    EvcsSlaveNodePtr->SendPyyMessageToMaster(EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE, nullptr);
    EvcsSlaveNodePtr->setUpdatePending(1);
  }
  // Runs for the first configuration only. Later ones change the values without announcing a start
  // again.
  if (slave_config_status == 0) {
    zeromqSenderFunction(1);
    dlm_slave_alarm_info(device_status, dlbmStart, 2);
    slave_config_status = 1;
  }
}

void EvcsSlaveChargePointStatusUpdate(uint8_t status) {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "EvcsSlaveChargePointStatusUpdate\n");
  std::lock_guard<std::mutex> guard(slave_node_lock);
  // Stored before the messages below are built, as they read the status from here. It also lets
  // create_slave_node find a vehicle that arrived before the node.
  slave_config_file.setChargePointStatus(status);
  EvcsSlaveNode *node = EvcsSlaveNodePtr.get();
  if (status != 0 && node == nullptr) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "evcs nullptr status not available\n");
  } else if (status != 0 && node->getEv() == nullptr) {
    // A vehicle is there: also when it arrived before the node did.
    node->AddEvToSlaveNode();
    EvcsEvNode *ev = node->getEv();
    if (node->getThreePhase()) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "three phase found\n");
      for (int p = 0; p < 3; ++p) ev->setInstantChargeCurrent(p, node->getMaximumCurrent(p));
    } else {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "mono phase found phase no = %x\n", node->getPhaseNo());
      // Only the phase in use is set here. The modulo keeps the index within the three phases: a
      // phase number of 3 would give 0.
      ev->setInstantChargeCurrent(node->getPhaseNo() % 3, node->getMaximumCurrent(0));
    }
    node->setUpdatePending(1);
    node->SendPyyMessageToMaster(EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, nullptr);
    add_ev = 1;
  } else if (node != nullptr) {
    node->setUpdatePending(1);
    node->SendPyyMessageToMaster(EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, nullptr);
    // Checked after the status message, which reports the minimum for status 0 whether or not the
    // vehicle is still in the node. The removal itself reaches the master with the next update.
    if (status == 0 && add_ev == 1) {
      node->DeleteEvFromSlaveNode();
      add_ev = 0;
    }
  }
  previous_charge_point_status = status;
}

// Turns the measured currents into one whole number of amperes and gives it to the vehicle. With
// one phase, the largest reading also tells which phase the vehicle uses.
void SlaveCurrentValueConfigUpdate(const DlmCurrentValueConfigInfoPost &currents) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "SlaveCurrentValueConfigUpdate\n");
  std::lock_guard<std::mutex> guard(slave_node_lock);
  EvcsSlaveNode *node = EvcsSlaveNodePtr.get();
  if (node == nullptr) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "EvcsSlaveNodePtr Not Found! Line: %d\n", __LINE__);
    return;
  }
  int largest_phase = 0;
  // The comparison is strict, so with equal readings the lowest phase wins.
  for (int p = 1; p < 3; ++p)
    if (currents.current_value[p] > currents.current_value[largest_phase]) largest_phase = p;
  const uint32_t largest = currents.current_value[largest_phase];
  // Readings under 200 count as no current, and the rest is rounded up to the next thousand: 199
  // gives 0, 200 gives 1, 16000 gives 16 and 16001 gives 17. Rounding up avoids reporting less
  // than is drawn.
  const uint32_t amperes = largest < 200 ? 0 : (largest + 999) / 1000;
  charge_current = static_cast<uint16_t>(amperes > 0xFFFF ? 0xFFFF : amperes);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "instant  temp charge current value %x, charge current %x\n", largest,
              charge_current);
  if (charge_current > slave_config_file.getMax()) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Instant Charge Current Failed! Line: %d\n", __LINE__);
    charge_current = slave_config_file.getMax();
  }
  // Without a vehicle only the shared charge_current changes, and nothing is sent.
  if (add_ev != 1 || node->getEv() == nullptr) return;
  EvcsEvNode *ev = node->getEv();
  if (node->getThreePhase()) {
    node->setPhaseNo(3);
    ev->setPhaseNo(3);
    // The largest reading is used for each of the three phases, so an uneven load is reported at
    // its highest phase.
    for (int p = 0; p < 3; ++p) ev->setInstantChargeCurrent(p, charge_current);
  } else {
    uint8_t phase = static_cast<uint8_t>(largest_phase);
    uint8_t sequence[3];
    // Translates the measured phase through the station's wiring: with the sequence 2, 0, 1 a
    // current on index 0 belongs to phase 2. Without a row, or with a value above 2, the measured
    // index is used, so the phase stays a valid index.
    if (station_phase_connection_sequence(slave_config_file.getSerialNumber(), sequence) && sequence[phase] <= 2)
      phase = sequence[phase];
    node->setPhaseNo(phase);
    ev->setPhaseNo(phase);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "mono phase %x\n", phase);
    // The other phases are set to 0, which also clears what was there when the vehicle used
    // another phase.
    for (int p = 0; p < 3; ++p) ev->setInstantChargeCurrent(p, p == phase ? charge_current : 0);
  }
  node->setUpdatePending(1);
  node->SendPyyMessageToMaster(EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE, nullptr);
}

void EvcsSlaveAlarmDetermination(const DlmAlarmInfo &alarm) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "EvcsSlaveAlarmDetermination\n");
  std::lock_guard<std::mutex> guard(slave_node_lock);
  // Only logged: the alarm is not given up here but waits in slave_kept_alarms until a connection
  // is there.
  if (!EvcsSlaveNodePtr || !EvcsSlaveNodePtr->connected())
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "EvcsSlaveNodePtr Not Found! Line: %d\n", __LINE__);
  if (EvcsSlaveNodePtr)
    EvcsSlaveNodePtr->sendOrKeepAlarm(alarm);
  else
    keep_alarm(alarm);
}

// Holds the lock for the whole tick, so a message from the master is handled either before or
// after it. Before the node exists a tick does nothing.
void lbclient_node_tick() {
  std::lock_guard<std::mutex> guard(slave_node_lock);
  if (EvcsSlaveNodePtr) EvcsSlaveNodePtr->EvcsSlaveNodeMaintenance();
}
