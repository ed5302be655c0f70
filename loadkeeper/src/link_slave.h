#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dlm_records.h"
#include "ev_node.h"
#include "link_message.h"
#include "link_reassembly.h"

// The connection to the master in use. Only the connector thread opens and
// closes it; a sender that fails shuts it down, so that the connector sees
// the link end and connects again.
class evcs_socket {
public:
  void setSocketDescriptor(const int &value) { socket_descriptor = value; }
  int getSocketDescriptor() const { return socket_descriptor; }

  // The count sent or received, or -1.
  long SendBuff(const uint8_t *message, size_t length);
  long ReceiveBuff(uint8_t *buffer, size_t length);

private:
  int socket_descriptor = -1;
};

class EvcsSlaveNode;

// The connector: owns the link to the master, connects to the master address
// of the moment and connects again whenever the link ends.
class tcp_client_socket {
public:
  explicit tcp_client_socket(uint16_t port);

  evcs_socket &getEvcsSocket() { return socket_in_use; }
  void setConnected(const uint8_t &value) { connected = value; }
  uint8_t getConnected() const { return connected; }
  uint16_t getPort() const { return port; }

  // One attempt at the current master address: 1 connected, 0 not.
  int tcp_client_connect();
  // Reads and handles the master's messages until the link ends, then closes it.
  void tcp_client_maintenance(EvcsSlaveNode &node, std::mutex &node_lock);

private:
  evcs_socket socket_in_use;
  uint16_t port;
  uint8_t connected = 0;
};

// The slave end of the link for this station's own charge point.
class EvcsSlaveNode {
public:
  EvcsSlaveNode(uint64_t serial, uint8_t number_of_phases, uint16_t minimum, uint16_t maximum,
                tcp_client_socket *connector);

  uint64_t getOwnId() const { return own_id; }
  void setLinked(const uint8_t &value) { linked = value; }
  uint8_t getLinked() const { return linked; }
  uint16_t getEvcsNumOfConnectedEv() const { return evcs_num_of_connected_ev; }
  uint16_t getPhaseNo() const { return phase_no; }
  void setPhaseNo(const uint16_t &value) { phase_no = value; }
  uint16_t getThreePhase() const { return three_phase; }
  uint16_t getMaximumCurrent(int phase) const { return maximum_current[phase]; }
  uint16_t getMinimumCurrent() const { return minimum_current; }
  void setVip(const uint8_t &value) { vip = value; }
  uint8_t getVip() const { return vip; }
  uint8_t getMasterLost() const { return master_lost; }
  uint32_t getMissedPollCount() const { return missed_poll_count; }
  uint64_t getMasterId() const { return master_id; }
  void setUpdatePending(const uint8_t &value) { update_pending = value; }
  uint8_t getUpdatePending() const { return update_pending; }
  EvcsEvNode *getEv() const { return ev.get(); }
  void setInfoFilePath(const std::string &value) { info_file_path = value; }

  bool connected() const { return connector != nullptr && connector->getConnected(); }

  void AddEvToSlaveNode();
  void DeleteEvFromSlaveNode();

  bool SendDataToMaster(const std::vector<uint8_t> &message);
  void SendPyyMessageToMaster(uint8_t task, const DlmAlarmInfo *alarm);
  bool SendConfigParametersResponseMessage();
  bool SendMasterGroupCpInformationMessage();
  bool SendMasterAlarmInformationMessage(const DlmAlarmInfo &alarm);
  bool SendUpdateMessageToMaster();

  // An alarm goes out now when the link is up, else it waits for it.
  void sendOrKeepAlarm(const DlmAlarmInfo &alarm);
  void sendKeptAlarms();
  // A new connection: the master learns everything again.
  void linkUp();
  void linkDown();

  // Bytes read from the master; handles every whole message.
  void SlaveClientSocketRead(const uint8_t *bytes, size_t count);
  void EvcsPolling(const evcs_dlbm_message_header_s &header);
  void MasterUpdateMessage(const evcs_station_update_s &update);
  void SlaveGroupConfigParametersMessageReceived(const slave_config_parameter_response_s &record);

  void EvcsSlaveNodeMaintenance();
  void EvcsSlaveNodeUpdateMaintenance();
  void EvcsSlaveNodeDisconnectMaintenance();
  void ShowSlaveNodeInfo() const;

private:
  uint64_t own_id;
  uint8_t linked = 0;
  uint16_t evcs_num_of_connected_ev = 0;
  uint16_t maximum_current[3];
  uint16_t minimum_current;
  uint16_t three_phase;
  uint16_t phase_no;
  uint8_t vip = 0;
  uint8_t master_lost = 0;
  uint32_t missed_poll_count = 0;
  uint64_t master_id = 0;
  std::unique_ptr<EvcsEvNode> ev; // the own charge point's vehicle, at most one
  uint16_t tick_counter = 0;
  uint8_t update_pending = 1;
  tcp_client_socket *connector;
  LinkReassemblyBuffer receive_buffer;
  std::string info_file_path = "/var/lib/holmak/EvcsSlaveNodeInfoFile.txt";
};

// The slave side's state, guarded by slave_node_lock.
extern std::mutex slave_node_lock;
extern std::unique_ptr<tcp_client_socket> slave_connector;
extern std::unique_ptr<EvcsSlaveNode> EvcsSlaveNodePtr;
extern uint16_t charge_current;            // the last measured current, A
extern uint8_t add_ev;                     // 1 while the own vehicle exists
extern uint8_t previous_charge_point_status;
extern std::deque<DlmAlarmInfo> slave_kept_alarms; // alarms waiting for the link, oldest first

// Handlers of the LBClientProc queue.
void EvcsSlaveConfigUpdate(const DlmSlaveConfigInfoPost &parameters);
void SlaveCurrentValueConfigUpdate(const DlmCurrentValueConfigInfoPost &currents);
void EvcsSlaveChargePointStatusUpdate(uint8_t status);
void EvcsSlaveAlarmDetermination(const DlmAlarmInfo &alarm);
void lbclient_node_tick();

// The connector thread: waits for the own parameters, makes the node and then
// keeps the link to the master up for the rest of the run.
void tcp_client_exec();
// Makes the connector and node from the own parameters (the connector thread
// does this once they are valid).
void create_slave_node(uint16_t port);
