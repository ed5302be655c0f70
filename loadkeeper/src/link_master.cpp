/*
 * Runs the master's end of the station links. A poll loop accepts TCP connections and hands their
 * events to a node that keeps a record for each connection or known station. Received bytes are
 * buffered per record, cut into messages, checked against the station id pinned to the record and
 * dispatched to handlers that change vehicles, tables and the run flag. Periodic maintenance polls
 * stations, times out lost ones, distributes current and sends the results back. CurrNbrNodePtr
 * carries the current record between these methods, so it must be set before a handler runs.
 */
#include "link_master.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <thread>

#include "bus_messages.h"
#include "discovery_record.h"
#include "link_ev_entry.h"
#include "logging.h"
#include "master_tables.h"
#include "station_config.h"

namespace {

// Longest wait of one poll, in milliseconds. Without traffic, a link past its time limit is
// noticed within about this time.
constexpr int kIdleCheckMs = 1000;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Call it directly after the failing call, because later library calls may overwrite errno.
void log_system_error(const char *what) {
  logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s: %s\n", what, std::strerror(errno));
}

// Both tables are cleared under one hold of the lock, so another holder never sees one emptied and
// the other still filled. The row helpers run with the lock held and must not take it again, as
// std::mutex is not recursive.
void clear_master_tables() {
  std::lock_guard<std::mutex> guard(master_table_lock);
  for (int row = 0; row < kMasterTableRows; ++row) {
    clear_slave_config_row(row);
    clear_master_cp_row(row);
  }
}

// The station's own parameters; the group settings of the row stay.
void store_station_parameters(const slave_config_parameter_response_s &record) {
  std::lock_guard<std::mutex> guard(master_table_lock);
  // Placing the row and filling it share one hold of the lock, so a reader that takes the lock
  // cannot meet one station's serial number beside another's values.
  SlaveConfigParametersRow &row = slave_config_parameters_response_file[place_slave_config_row(record.serial_number)];
  row.serial_number = record.serial_number;
  row.number_of_phases = record.number_of_phases;
  row.one_phase_min = record.one_phase_min;
  row.three_phase_min = record.three_phase_min;
  row.max = record.max_current;
  row.step = record.current_step;
  row.vip = record.vip;
  row.cp_mode = record.cp_mode;
  row.ip_addr = record.scpr_ip_addr;
  std::memcpy(row.mac_addr, record.mac_addr, sizeof(row.mac_addr));
}

// Status and allowance are replaced together under the table lock, so a reader holding it sees
// both from the same report.
void store_cp_information(const master_cp_information_s &record) {
  std::lock_guard<std::mutex> guard(master_table_lock);
  MasterCpInformationRow &row = master_cp_information_file[place_master_cp_row(record.serial_number)];
  row.serial_number = record.serial_number;
  row.status = record.charge_point_status;
  std::memcpy(row.allowance, record.allowance, sizeof(row.allowance));
}

// The group settings of every station in the table, copied under the table lock.
std::vector<slave_config_parameter_response_s> group_settings_rows() {
  // Working from a copy lets the caller send without holding the table lock, which matters because
  // a send may block until its timeout.
  std::vector<slave_config_parameter_response_s> rows;
  std::lock_guard<std::mutex> guard(master_table_lock);
  for (const SlaveConfigParametersRow &row : slave_config_parameters_response_file) {
    // Serial number 0 marks an unused row.
    if (row.serial_number == 0) continue;
    slave_config_parameter_response_s record;
    record.serial_number = row.serial_number;
    record.number_of_phases = row.number_of_phases;
    record.one_phase_min = row.one_phase_min;
    record.three_phase_min = row.three_phase_min;
    record.max_current = row.max;
    record.current_step = row.step;
    record.cp_mode = row.cp_mode;
    record.offline_charging_current = row.offline_charging_current;
    std::memcpy(record.phase_connection_sequence, row.phase_connection_sequence, 3);
    record.vip = row.vip;
    rows.push_back(record);
  }
  return rows;
}

} // namespace

tcp_server_socket::tcp_server_socket(uint16_t port) : port(port) {}

tcp_server_socket::~tcp_server_socket() {
  for (int &descriptor : client_socket)
    if (descriptor > 0) close(descriptor);
  if (listen_descriptor >= 0) close(listen_descriptor);
}

// Each step is retried every 100 ms until it succeeds, so the call returns only once the socket is
// listening. If another program holds the port, it blocks here until the port is free. The
// progress flags are set one by one as the steps complete.
void tcp_server_socket::tcp_server_open(uint16_t wanted_port) {
  // Zero stands for a free slot, which acceptClient and the poll loop rely on.
  for (int &descriptor : client_socket) descriptor = 0;
  while ((listen_descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0) {
    log_system_error("socket failed");
    sleep_ms(100);
  }
  socket_made = 1;
  const int on = 1;
  // This must come before bind: it lets a restarted master take its port again while old
  // connections still linger in TIME_WAIT.
  while (setsockopt(listen_descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) < 0) {
    log_system_error("setsockopt failed");
    sleep_ms(100);
  }
  address_reuse_set = 1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = bind_address;
  address.sin_port = htons(wanted_port);
  while (bind(listen_descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
    log_system_error("bind failed");
    sleep_ms(100);
  }
  // With a wanted port of 0 the kernel picks one, so the real number is read back before it is
  // stored and logged.
  socklen_t length = sizeof(address);
  getsockname(listen_descriptor, reinterpret_cast<sockaddr *>(&address), &length);
  port = ntohs(address.sin_port);
  bound = 1;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Listener on port %d \n", port);
  while (listen(listen_descriptor, 3) < 0) {
    log_system_error("listen failed");
    sleep_ms(100);
  }
  listening = 1;
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "Waiting for connections ...\n");
}

// Returns false only when accept itself fails, which ends the poll loop. A connection turned away
// for its address or for lack of a slot still returns true, so the server goes on.
bool tcp_server_socket::acceptClient() {
  socklen_t length = sizeof(last_peer);
  const int descriptor =
      accept4(listen_descriptor, reinterpret_cast<sockaddr *>(&last_peer), &length, SOCK_CLOEXEC);
  if (descriptor < 0) {
    log_system_error("Accept Error!");
    return false;
  }
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &last_peer.sin_addr, text, sizeof(text));
  // A netmask of 0 switches the subnet check off. The addresses are passed as the socket
  // structures hold them, in network byte order.
  if (peer_netmask != 0 && !address_on_subnet(last_peer.sin_addr.s_addr, bind_address, peer_netmask)) {
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "link connection from %s refused: not on the eth0 subnet\n", text);
    close(descriptor);
    return true;
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "New connection , socket fd is %d , ip is : %s , port : %d  \n ",
              descriptor, text, ntohs(last_peer.sin_port));
  // A send to a station that stopped reading must not hold the master for long.
  std::printf("Welcome message sent successfully\n");
  const timeval send_timeout = {1, 0};
  setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof(send_timeout));
  // The lowest free slot is taken: with 0 and 1 in use, the connection goes to 2. The node hears
  // of it only after a slot is found, so a connection closed for lack of slots leaves no record
  // behind.
  for (int slot = 0; slot < kClientSlots; ++slot) {
    if (client_socket[slot] != 0) continue;
    client_socket[slot] = descriptor;
    if (master_node != nullptr) master_node->MasterServerSocketClientConnected(descriptor, last_peer);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Adding to list of sockets as %d\n", slot);
    return true;
  }
  logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "link connection from %s closed: all %d slots taken\n", text,
              kClientSlots);
  close(descriptor);
  return true;
}

void tcp_server_socket::tcp_server_maintenance() {
  for (;;) {
    // The list is rebuilt every round because accepts, reads and the idle check all change the
    // slots.
    std::vector<pollfd> waits;
    waits.push_back({listen_descriptor, POLLIN, 0});
    for (int descriptor : client_socket)
      if (descriptor > 0) waits.push_back({descriptor, POLLIN, 0});
    // Woken once a second at least, for the idle connections.
    const int ready = poll(waits.data(), waits.size(), kIdleCheckMs);
    if (ready < 0 && errno != EINTR) logStandard(LOG_COLOUR_ERR, LOG_ERR, "select error\n");
    if (ready > 0) {
      // The listener is always entry 0. A connection accepted here is not in this round's list;
      // what it sends meanwhile waits in the kernel until the next round.
      if (waits[0].revents != 0 && !acceptClient()) return;
      for (size_t i = 1; i < waits.size(); ++i) {
        // Any event leads to a read, including the hang-up and error events that poll reports
        // unasked. The read then finds the end of the stream or the error and drops the
        // connection.
        if (waits[i].revents == 0) continue;
        // A read before may have closed this descriptor.
        bool still_open = false;
        for (int descriptor : client_socket) still_open = still_open || descriptor == waits[i].fd;
        if (still_open && master_node != nullptr) master_node->MasterServerSocketClientRead(waits[i].fd);
      }
    }
    // Runs after the reads, so data that has just arrived counts before a link is judged silent.
    if (master_node != nullptr) master_node->closeIdleConnections();
    // After a round with events the loop pauses, which lets bytes gather and limits busy links to
    // about ten rounds a second.
    if (ready > 0) sleep_ms(100);
  }
}

// The slot is freed along with the descriptor because the kernel may give the same number to a
// later connection. Descriptors that have no station record can be closed through here too.
void tcp_server_socket::tcp_client_disconnect(int descriptor) {
  for (int &slot : client_socket)
    if (slot == descriptor) slot = 0;
  close(descriptor);
}

EvcsMasterNode::EvcsMasterNode(uint64_t own_id, tcp_server_socket *listener)
    : own_id(own_id), listener(listener), service_queue(new EvcsServiceQueueManager(config_file)) {
  clear_master_tables();
}

EvcsMasterNode::~EvcsMasterNode() {
  // The queue deletes the vehicles still in it.
  for (auto &record : EvcsSlaveNbrList) record->evList().clear();
}

// The new record has no station id yet; pinSource gives it one from the first message that names a
// source. Setting the time of last contact now makes the first-message limit count from the moment
// of connecting.
void EvcsMasterNode::MasterServerSocketClientConnected(int descriptor, const sockaddr_in &address) {
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<EvcsSlaveNbrNode> record(new EvcsSlaveNbrNode);
  record->setSocketDescriptor(descriptor);
  record->setPeerAddress(address);
  record->setConnected(1);
  record->setLastHeard(clock());
  EvcsSlaveNbrList.push_back(std::move(record));
}

// Calling this on a closed record does nothing, so a descriptor number already reused elsewhere is
// not closed a second time.
void EvcsMasterNode::closeConnection(EvcsSlaveNbrNode &record) {
  if (!record.getConnected()) return;
  // With a listener the slot must be freed as well; without one the node closes the descriptor
  // itself.
  if (listener != nullptr)
    listener->tcp_client_disconnect(record.getSocketDescriptor());
  else
    close(record.getSocketDescriptor());
  record.setConnected(0);
  record.setSocketDescriptor(-1);
  // A half-received message must not be joined to the first bytes of the next connection.
  record.receiveBuffer().clear();
}

// Only a record with neither a station id nor vehicles is erased. Any other stays, disconnected,
// so the station finds its vehicle and queue place again when it links anew. The record may be
// gone on return, so callers must not use the pointer afterwards.
void EvcsMasterNode::dropConnection(EvcsSlaveNbrNode *record) {
  closeConnection(*record);
  if (record->getEvcsSlaveNbrId() != 0 || !record->evList().empty()) return;
  if (CurrNbrNodePtr == record) CurrNbrNodePtr = nullptr;
  for (auto it = EvcsSlaveNbrList.begin(); it != EvcsSlaveNbrList.end(); ++it) {
    if (it->get() == record) {
      EvcsSlaveNbrList.erase(it);
      return;
    }
  }
}

// Each vehicle leaves the queue before it is deleted, otherwise the queue's links would lead to
// freed memory. The record's list is emptied last, as the loop is still walking it. Callers set
// the run flag when the freed current has to be shared out again.
void EvcsMasterNode::clearVehicles(EvcsSlaveNbrNode &record) {
  for (EvcsEvNode *ev : record.evList()) {
    service_queue->Remove(ev);
    delete ev;
  }
  record.evList().clear();
}

// Only connected records are compared, since a closed one no longer owns any descriptor. When none
// matches, the descriptor is closed through the listener, so the poll loop does not keep waking
// for a connection nobody handles.
bool EvcsMasterNode::findConnection(int descriptor) {
  CurrNbrNodePtr = nullptr;
  for (auto &record : EvcsSlaveNbrList)
    if (record->getConnected() && record->getSocketDescriptor() == descriptor) CurrNbrNodePtr = record.get();
  if (CurrNbrNodePtr != nullptr) return true;
  logStandard(LOG_COLOUR_ERR, LOG_ERR, "CurrNbrNodePtr not found\n");
  if (listener != nullptr) listener->tcp_client_disconnect(descriptor);
  return false;
}

void EvcsMasterNode::MasterServerSocketClientRead(int descriptor) {
  std::lock_guard<std::mutex> guard(lock);
  if (!findConnection(descriptor)) return;
  uint8_t bytes[EVCS_LINK_BUFFER_SIZE];
  const ssize_t count = recv(descriptor, bytes, sizeof(bytes), 0);
  // These errors mean that nothing could be read just now, not that the link is broken, so the
  // connection stays.
  if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // A count of 0 is the station closing its end in the ordinary way; a negative one is a socket
  // error. Both end the connection.
  if (count <= 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "TCP Server Read Length Error: \n");
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "link of station %llu %s, connection closed\n",
                static_cast<unsigned long long>(CurrNbrNodePtr->getEvcsSlaveNbrId()),
                count == 0 ? "ended" : std::strerror(errno));
    dropConnection(CurrNbrNodePtr);
    return;
  }
  handleReceived(bytes, static_cast<size_t>(count));
}

// Takes bytes that have already been read and treats them as MasterServerSocketClientRead does
// after its recv.
void EvcsMasterNode::MasterServerSocketClientReceived(int descriptor, const uint8_t *bytes, size_t count) {
  std::lock_guard<std::mutex> guard(lock);
  if (findConnection(descriptor)) handleReceived(bytes, count);
}

// Expects the node's lock held and CurrNbrNodePtr set, as both callers arrange. TCP keeps no
// message borders, so one read may bring half a message or several: whole ones are handled in
// order and a remainder waits in the buffer for the next read.
void EvcsMasterNode::handleReceived(const uint8_t *bytes, size_t count) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "MasterServerSocketClientRead:  line: %d Length: %d\n", __LINE__,
              static_cast<int>(count));
  CurrNbrNodePtr->receiveBuffer().append(bytes, count);
  std::vector<uint8_t> message;
  evcs_dlbm_message_header_s header;
  // The record may change while the loop runs (a station linking again).
  while (next_link_message(CurrNbrNodePtr->receiveBuffer(), message, header, "msg task code error line: %d\n")) {
    // A message refused here does not refresh the time of last contact, so a link sending only
    // foreign ids still times out.
    if (!pinSource(header.source_id)) continue;
    CurrNbrNodePtr->setHeard(1);
    CurrNbrNodePtr->setLastHeard(clock());
    dispatch(message, header);
  }
}

void EvcsMasterNode::closeIdleConnections() {
  std::lock_guard<std::mutex> guard(lock);
  const std::chrono::steady_clock::time_point now = clock();
  // Idle records are collected first because dropConnection may erase from the list that this loop
  // walks. The pointers stay good meanwhile, as the list holds each record through a unique_ptr.
  std::vector<EvcsSlaveNbrNode *> idle;
  for (auto &record : EvcsSlaveNbrList) {
    if (!record->getConnected()) continue;
    // A connection that has not yet delivered an accepted message is measured against the
    // first-message limit, later ones against the silence limit.
    const std::chrono::seconds limit = record->getHeard() ? kSilenceTimeout : kFirstMessageTimeout;
    if (now - record->getLastHeard() > limit) idle.push_back(record.get());
  }
  for (EvcsSlaveNbrNode *record : idle) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &record->getPeerAddress().sin_addr, text, sizeof(text));
    if (record->getHeard())
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "link of station %llu silent for %d s, connection closed\n",
                  static_cast<unsigned long long>(record->getEvcsSlaveNbrId()),
                  static_cast<int>(kSilenceTimeout.count()));
    else
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "link connection from %s sent no valid message in %d s, closed\n",
                  text, static_cast<int>(kFirstMessageTimeout.count()));
    dropConnection(record);
  }
}

// Binds a connection to the first nonzero source id it sends. If 7 came first, a later message
// from 8 is dropped while the connection stays open. It returns whether the message may be
// handled, and may leave CurrNbrNodePtr on another record.
bool EvcsMasterNode::pinSource(uint64_t source_id) {
  const uint64_t pinned = CurrNbrNodePtr->getEvcsSlaveNbrId();
  if (pinned != 0) {
    if (source_id == pinned) return true;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "message from %llu on the link of station %llu dropped\n",
                static_cast<unsigned long long>(source_id), static_cast<unsigned long long>(pinned));
    return false;
  }
  // A message without a source id is let through but pins nothing, so the record stays nameless.
  if (source_id == 0) return true;
  for (auto it = EvcsSlaveNbrList.begin(); it != EvcsSlaveNbrList.end(); ++it) {
    EvcsSlaveNbrNode &earlier = **it;
    if (&earlier == CurrNbrNodePtr || earlier.getEvcsSlaveNbrId() != source_id) continue;
    // The station linked again: its old record, with its vehicles, takes the new connection.
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "station %llu linked again, its record takes the new connection\n",
                static_cast<unsigned long long>(source_id));
    // The old descriptor must be closed before the new one is stored, or this call would close the
    // new connection instead.
    closeConnection(earlier);
    earlier.setSocketDescriptor(CurrNbrNodePtr->getSocketDescriptor());
    earlier.setPeerAddress(CurrNbrNodePtr->getPeerAddress());
    earlier.setConnected(1);
    // Messages still waiting in the new record's buffer move along, so the loop in handleReceived
    // carries on with them after the switch.
    earlier.receiveBuffer() = std::move(CurrNbrNodePtr->receiveBuffer());
    // Vehicles reported before the station named itself go with the new record:
    // none may stay queued with an owner that no longer exists.
    if (!CurrNbrNodePtr->evList().empty()) {
      clearVehicles(*CurrNbrNodePtr);
      run_flag = 1;
    }
    for (auto fresh = EvcsSlaveNbrList.begin(); fresh != EvcsSlaveNbrList.end(); ++fresh) {
      if (fresh->get() == CurrNbrNodePtr) {
        EvcsSlaveNbrList.erase(fresh);
        break;
      }
    }
    // The record that CurrNbrNodePtr named has just been erased, so it must be redirected before
    // anything else uses it. The reference is still valid because erasing a list entry does not
    // move the records themselves.
    CurrNbrNodePtr = &earlier;
    return true;
  }
  CurrNbrNodePtr->setEvcsSlaveNbrId(source_id);
  return true;
}

// Payloads that fail to parse and unknown task codes are ignored without closing the link. They
// still count as contact, because the time was refreshed before this call.
void EvcsMasterNode::dispatch(const std::vector<uint8_t> &message, const evcs_dlbm_message_header_s &header) {
  switch (header.task_code) {
  case EVCS_MASTER_POLLING_ACK_TASK_CODE:
    EvcsPollingAck(header);
    break;
  case EVCS_MASTER_SLAVE_UPDATE_MESSAGE_TASK_CODE: {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG RECEIVED OK: SLAVE_UPDATE_MESSAGE\n");
    evcs_station_update_s update;
    if (parse_link_update_message(message.data(), message.size(), update)) SlaveUpdateMessage(update);
    break;
  }
  case EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE: {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG RECEIVED OK: EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE\n");
    slave_config_parameter_response_s record;
    if (parse_link_station_parameters_message(message.data(), message.size(), record))
      SlaveConfigParametersResponseMessageReceived(record);
    break;
  }
  case EVCS_MASTER_GROUP_CP_INFORMATION_TASK_CODE: {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG RECEIVED OK: EVCS_MASTER_GROUP_CP_INFORMATION\n");
    master_cp_information_s record;
    if (parse_link_cp_information_message(message.data(), message.size(), record))
      MasterCpInformationMessageReceived(record);
    break;
  }
  case EVCS_MASTER_ALARM_INFORMATION_TASK_CODE: {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG RECEIVED OK: EVCS_MASTER_ALARM_INFORMATION_TASK_CODE\n");
    DlmAlarmInfo alarm;
    if (parse_link_alarm_message(message.data(), message.size(), alarm)) MasterAlarmInformationMessageReceived(alarm);
    break;
  }
  default:
    break;
  }
}

// Proof that the station is alive: resetting the missed count restarts the timeout that
// EvcsSlaveNbrMaintenance counts.
void EvcsMasterNode::EvcsPollingAck(const evcs_dlbm_message_header_s &header) {
  CurrNbrNodePtr->setEvcsSlaveNbrId(header.source_id);
  CurrNbrNodePtr->setAlive(1);
  CurrNbrNodePtr->setMissedPollCount(0);
  CurrNbrNodePtr->setPollAnswerCount(CurrNbrNodePtr->getPollAnswerCount() + 1);
}

EvcsEvNode *EvcsMasterNode::FindEvNodeFromSlaveEvList(uint64_t id) const {
  for (EvcsEvNode *ev : CurrNbrNodePtr->evList())
    if (ev->getEvId() == id) return ev;
  return nullptr;
}

// Walks the whole queue, since the same vehicle id may be held by any owner. A match owned by the
// current station does not count.
bool EvcsMasterNode::queuedForAnotherStation(uint64_t ev_id) const {
  for (EvcsEvNode *ev = service_queue->getHead(); ev != nullptr; ev = ev->getNext())
    if (ev->getEvId() == ev_id && ev->getOwner() != CurrNbrNodePtr) return true;
  return false;
}

void EvcsMasterNode::SlaveUpdateMessage(const evcs_station_update_s &update) {
  EvcsSlaveNbrNode &record = *CurrNbrNodePtr;
  record.setEvCount(static_cast<uint8_t>(update.ev_entries.size()));
  record.setMaximumCurrent(update.max_current[2]);
  record.setMinimumCurrent(update.min_current);
  record.setThreePhase(update.three_phase);
  record.setPhaseNo(update.phase_no);
  record.setVip(update.vip);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "num_of_ev_in_message = %d\n", static_cast<int>(update.ev_entries.size()));
  for (const EvcsEvEntry &entry : update.ev_entries) {
    // A known vehicle is updated in place and keeps its queue position; only an unknown id goes
    // through the queue. If the station holds vehicle 7 and reports 9, then 7 is removed and
    // deleted and 9 joins the queue.
    EvcsEvNode *ev = FindEvNodeFromSlaveEvList(entry.ev_id);
    if (ev == nullptr) {
      if (queuedForAnotherStation(entry.ev_id)) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "vehicle %llu is queued for another station, entry skipped\n",
                    static_cast<unsigned long long>(entry.ev_id));
        continue;
      }
      // A station has one charge point: a new vehicle id replaces its old vehicle.
      clearVehicles(record);
      ev = new EvcsEvNode;
      ev->setEvId(entry.ev_id);
      ev->setEvType(entry.ev_type);
      ev->setChargingTime(entry.charging_time);
      ev->setPhaseType(entry.phase_type);
      ev->setPhaseNo(entry.phase_no);
      ev->setVip(entry.vip);
      ev->setOwner(&record);
      // A result of 0 is taken to mean that the queue did not accept the vehicle, which is then
      // still this method's to delete. It is not yet in the station's list, so no pointer to it
      // remains there.
      if (service_queue->AddToEnd(ev, update.vip, 1) == 0) {
        delete ev;
        return;
      }
      record.evList().push_back(ev);
      service_queue->UpdateNumOfEvPerPhase(ev->getPhaseNo(), 0);
    }
    apply_reported_entry(*ev, entry);
    for (int p = 0; p < 3; ++p)
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "EV Phase No: %d, EV Charging Current: %d\n", p,
                  ev->getInstantChargeCurrent(p));
    ev->setOwner(&record);
    // Marked even if no value differs, so the station gets an answer after the next distribution.
    ev->setChanged(1);
  }
  // A report without entries means the station has no vehicle, so its old one leaves the queue and
  // the run below can share out its current.
  if (update.ev_entries.empty()) ClearEvListFromNbr();
  record.setUpdateCount(record.getUpdateCount() + 1);
  run_flag = 1;
}

void EvcsMasterNode::ClearEvListFromNbr() { clearVehicles(*CurrNbrNodePtr); }

void EvcsMasterNode::SlaveConfigParametersResponseMessageReceived(const slave_config_parameter_response_s &record) {
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "!!slave_config_parameter_response_ptr->scpr_ip_addr %x\n",
              record.scpr_ip_addr);
  // The table lock is released again inside this call, before the notice goes out.
  store_station_parameters(record);
  zeromqSenderFunction(9);
}

void EvcsMasterNode::MasterCpInformationMessageReceived(const master_cp_information_s &record) {
  store_cp_information(record);
  zeromqSenderFunction(2);
}

void EvcsMasterNode::MasterAlarmInformationMessageReceived(const DlmAlarmInfo &alarm) {
  dlm_alarm_info_file = alarm;
  zeromqSenderFunction(12);
}

// A short count is reported as failure just like an error. MSG_NOSIGNAL makes a send to a closed
// peer return an error instead of raising SIGPIPE, which would end the process by default.
bool EvcsMasterNode::send_msg_over_socket(int descriptor, const std::vector<uint8_t> &message) {
  const ssize_t sent = send(descriptor, message.data(), message.size(), MSG_NOSIGNAL);
  if (sent != static_cast<ssize_t>(message.size())) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "! SEND MESSAGE FROM MASTER ERROR ! Line: %d\n", __LINE__);
    return false;
  }
  return true;
}

// The order matters: lost stations are removed before the distribution, so their current is shared
// out in the same tick, and the distribution runs before the updates that carry its result.
void EvcsMasterNode::EvcsMasterNodeMaintenance() {
  ++tick_counter;
  MasterServerCientPollingMaintenance();
  // The missed-poll count rises on every second tick only, while polls go out on every tick.
  if (tick_counter % 2 == 0) EvcsSlaveNbrMaintenance();
  if (run_flag == 1) {
    // An update that could not be sent keeps its changed mark and is tried again when the run flag
    // next leads here.
    service_queue->RunDLBM(config_file.getLoadManagementMode(), service_queue->getHead());
    SlaveUpdateMaintenance();
    run_flag = 0;
  }
  if (slave_group_config_update_needed == 1) {
    SlaveGroupConfigParametersUpdateMaintenance();
    slave_group_config_update_needed = 0;
  }
}

// Connections whose station has not named itself are polled too, with id 0; the answer's source id
// is what names them.
void EvcsMasterNode::MasterServerCientPollingMaintenance() {
  for (auto &record : EvcsSlaveNbrList) {
    if (!record->getConnected()) continue;
    if (send_msg_over_socket(record->getSocketDescriptor(),
                             build_link_header_message(EVCS_MASTER_POLLING_ACK_TASK_CODE,
                                                       record->getEvcsSlaveNbrId(), own_id)))
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG SENT OK: POLLING TO: %x\n",
                  static_cast<unsigned>(record->getEvcsSlaveNbrId()));
  }
}

void EvcsMasterNode::EvcsSlaveNbrMaintenance() {
  for (auto &record : EvcsSlaveNbrList) {
    // A station that never answered a poll but queued a vehicle times out too.
    const bool holds_current = record->getAlive() || !record->evList().empty();
    // Starting from 0, fifteen passes raise the count to 15 and the sixteenth takes the station as
    // lost, about 32 ticks after its last answer. A station that is neither alive nor holding a
    // vehicle has nothing to give up, so only its count moves.
    if (record->getMissedPollCount() < 15 || !holds_current) {
      record->setMissedPollCount(static_cast<uint8_t>(record->getMissedPollCount() + 1));
      continue;
    }
    const uint64_t id = record->getEvcsSlaveNbrId();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, " EvcsSlaveNbrMaintenance EvcsSlaveNbrList[i]->evcs_slave_nbr_id %llu\n",
                static_cast<unsigned long long>(id));
    // This walk only logs. The removal below goes by the record's own vehicle list, not by what is
    // found here.
    for (EvcsEvNode *ev = service_queue->getHead(); ev != nullptr; ev = ev->getNext()) {
      logStandard(LOG_COLOUR_INFO, LOG_INFO, " EvcsSlaveNbrMaintenance EvcsEvNodePtr->ev_id %llu\n",
                  static_cast<unsigned long long>(ev->getEvId()));
      if (ev->getEvId() == id) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "slave disconnect found %llu\n", static_cast<unsigned long long>(id));
        break;
      }
    }
    // The lost station's current goes back to the others; it is queued afresh when it links again.
    if (!record->evList().empty()) {
      logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "station %llu lost, its vehicle leaves the queue\n",
                  static_cast<unsigned long long>(id));
      clearVehicles(*record);
      record->setEvCount(0);
      run_flag = 1;
    }
    // Keeps the loss from being handled again on each pass; the next poll answer sets it back. The
    // record and its connection remain.
    record->setAlive(0);
  }
}

// Sends go out in queue order, and vehicles without the changed mark are passed over, so
// unaffected stations get no message.
void EvcsMasterNode::SlaveUpdateMaintenance() {
  for (EvcsEvNode *ev = service_queue->getHead(); ev != nullptr; ev = ev->getNext()) {
    if (ev->getChanged() != 1) continue;
    CurrNbrNodePtr = ev->getOwner();
    SendUpdateMessageToSlave(ev);
  }
}

void EvcsMasterNode::SendUpdateMessageToSlave(EvcsEvNode *ev) {
  EvcsSlaveNbrNode *owner = ev->getOwner();
  // Kept as changed until it reaches a connection that is open.
  if (owner == nullptr || !owner->getConnected()) return;
  evcs_station_update_s update;
  update.ev_entries.assign(owner->getEvCount(), ev_entry_from_node(*ev));
  if (send_msg_over_socket(owner->getSocketDescriptor(),
                           build_link_update_message(owner->getEvcsSlaveNbrId(), own_id, update))) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG SENT OK: MASTER_UPDATE_MESSAGE\n");
    // Cleared only after the whole message was handed to the socket, so a failed send leaves the
    // vehicle due for another try.
    ev->setChanged(0);
  }
}

void EvcsMasterNode::SlaveGroupConfigParametersUpdateMaintenance() {
  for (const slave_config_parameter_response_s &row : group_settings_rows())
    SendPyyMessageToSlave(EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE, row);
}

void EvcsMasterNode::SendPyyMessageToSlave(uint8_t task, const slave_config_parameter_response_s &row) {
  if (task != EVCS_SLAVE_CONFIG_PARAMETERS_RESPONSE_TASK_CODE) return;
  SendSlaveGroupConfigParametersMessage(row);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "MASTER MSG SENT OK: SlaveGroupConfigParametersMessage\n");
}

void EvcsMasterNode::SendSlaveGroupConfigParametersMessage(const slave_config_parameter_response_s &row) {
  // The open connection of the station, whatever record came first.
  EvcsSlaveNbrNode *target = nullptr;
  // Separates a station the master has never heard of, which is logged as an error, from one that
  // is merely disconnected, which is passed over quietly.
  bool known = false;
  for (auto &record : EvcsSlaveNbrList) {
    if (record->getEvcsSlaveNbrId() != row.serial_number) continue;
    known = true;
    if (record->getConnected()) target = record.get();
  }
  if (!known) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "EVCS Found: Failed ! Line: %d\n", __LINE__);
    return;
  }
  if (target == nullptr) return;
  send_msg_over_socket(target->getSocketDescriptor(),
                       build_link_station_parameters_message(own_id, row.serial_number, row));
}
