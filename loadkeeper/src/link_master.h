#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link_message.h"
#include "service_queue.h"
#include "slave_nbr_node.h"

class EvcsMasterNode;

// The master's listener on the link port with its 30 client slots.
class tcp_server_socket {
public:
  static constexpr int kClientSlots = 30;

  explicit tcp_server_socket(uint16_t port);
  ~tcp_server_socket();
  tcp_server_socket(const tcp_server_socket &) = delete;
  tcp_server_socket &operator=(const tcp_server_socket &) = delete;

  // Where to listen (network byte order; 0 any) and whom to accept: peers on
  // the subnet of the address under the mask (mask 0 accepts every peer).
  void setBindAddress(const uint32_t &value) { bind_address = value; }
  uint32_t getBindAddress() const { return bind_address; }
  void setPeerNetmask(const uint32_t &value) { peer_netmask = value; }
  uint32_t getPeerNetmask() const { return peer_netmask; }
  void setMasterNode(EvcsMasterNode *const &value) { master_node = value; }
  EvcsMasterNode *getMasterNode() const { return master_node; }
  uint16_t getPort() const { return port; } // the bound port once open
  int getListenDescriptor() const { return listen_descriptor; }

  // Each step retried every 100 ms until it works.
  void tcp_server_open(uint16_t port);
  // Serves connections until an accept fails.
  void tcp_server_maintenance();
  void tcp_client_disconnect(int descriptor);

private:
  // False when the accept itself failed.
  bool acceptClient();

  uint16_t port;
  uint32_t bind_address = 0;
  uint32_t peer_netmask = 0;
  int client_socket[kClientSlots] = {};
  int listen_descriptor = -1;
  sockaddr_in last_peer = {};
  uint8_t socket_made = 0;
  uint8_t address_reuse_set = 0;
  uint8_t bound = 0;
  uint8_t listening = 0;
  EvcsMasterNode *master_node = nullptr;
};

// The master end of the link: one record per linked station, polls, time-outs,
// the service queue and the allowances. Guarded by its own lock, which each
// thread holds for one whole read or one whole tick.
class EvcsMasterNode {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // A connection is closed when its first valid message does not come in time,
  // or when it stays silent as long as a lost station's record time-out.
  static constexpr std::chrono::seconds kFirstMessageTimeout{10};
  static constexpr std::chrono::seconds kSilenceTimeout{30};

  EvcsMasterNode(uint64_t own_id, tcp_server_socket *listener);
  ~EvcsMasterNode();
  EvcsMasterNode(const EvcsMasterNode &) = delete;
  EvcsMasterNode &operator=(const EvcsMasterNode &) = delete;

  std::mutex &getLock() { return lock; }
  uint64_t getOwnId() const { return own_id; }
  void setRunFlag(const uint8_t &value) { run_flag = value; }
  uint8_t getRunFlag() const { return run_flag; }
  EvcsServiceQueueManager &getServiceQueue() { return *service_queue; }
  const std::vector<std::unique_ptr<EvcsSlaveNbrNode>> &getSlaveNbrList() const { return EvcsSlaveNbrList; }
  void setClock(const Clock &value) { clock = value; }

  // Called by the listener, lock not held.
  void MasterServerSocketClientConnected(int descriptor, const sockaddr_in &address);
  // One read of a connection and every whole message it completes; takes the lock.
  void MasterServerSocketClientRead(int descriptor);
  // What one read of the connection brought, as MasterServerSocketClientRead
  // handles it after the read; takes the lock.
  void MasterServerSocketClientReceived(int descriptor, const uint8_t *bytes, size_t count);
  // Closes the connections that stayed quiet too long; on the listener thread,
  // which owns the client slots. Takes the lock.
  void closeIdleConnections();

  // Message handlers, on CurrNbrNodePtr.
  void EvcsPollingAck(const evcs_dlbm_message_header_s &header);
  void SlaveUpdateMessage(const evcs_station_update_s &update);
  void SlaveConfigParametersResponseMessageReceived(const slave_config_parameter_response_s &record);
  void MasterCpInformationMessageReceived(const master_cp_information_s &record);
  void MasterAlarmInformationMessageReceived(const DlmAlarmInfo &alarm);

  bool send_msg_over_socket(int descriptor, const std::vector<uint8_t> &message);

  // The tick's work; the caller holds the lock.
  void EvcsMasterNodeMaintenance();
  void MasterServerCientPollingMaintenance();
  void EvcsSlaveNbrMaintenance();
  void SlaveUpdateMaintenance();
  void SendUpdateMessageToSlave(EvcsEvNode *ev);
  void SlaveGroupConfigParametersUpdateMaintenance();
  void SendPyyMessageToSlave(uint8_t task, const slave_config_parameter_response_s &row);
  void SendSlaveGroupConfigParametersMessage(const slave_config_parameter_response_s &row);
  EvcsEvNode *FindEvNodeFromSlaveEvList(uint64_t id) const;
  void ClearEvListFromNbr();

private:
  // CurrNbrNodePtr := the open connection's record; false (logged, closed) when there is none.
  bool findConnection(int descriptor);
  void handleReceived(const uint8_t *bytes, size_t count);
  void dispatch(const std::vector<uint8_t> &message, const evcs_dlbm_message_header_s &header);
  // Pins the connection to the serial of its first message, taking over the
  // record of a station that linked before; false when the message must be dropped.
  bool pinSource(uint64_t source_id);
  void closeConnection(EvcsSlaveNbrNode &record);
  // Closes the connection; a record that never named its station goes with it.
  void dropConnection(EvcsSlaveNbrNode *record);
  // The record's vehicles leave the service queue.
  void clearVehicles(EvcsSlaveNbrNode &record);
  bool queuedForAnotherStation(uint64_t ev_id) const;

  uint64_t own_id;
  tcp_server_socket *listener;
  std::vector<std::unique_ptr<EvcsSlaveNbrNode>> EvcsSlaveNbrList;
  EvcsSlaveNbrNode *CurrNbrNodePtr = nullptr;
  std::unique_ptr<EvcsServiceQueueManager> service_queue;
  uint8_t run_flag = 0;
  uint16_t tick_counter = 0;
  Clock clock = [] { return std::chrono::steady_clock::now(); };
  std::mutex lock;
};
