/*
 * Keeps what the master knows about one linked station: its identity, current limits, phase,
 * liveness counters, socket and the bytes received so far. The record is passive. Its setters
 * store a value without checking it or adjusting related fields, so the caller keeps them
 * consistent. The vehicle list and the receive buffer are handed out by reference, and changes
 * made through those references act on the record itself.
 */
#pragma once
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "link_reassembly.h"

class EvcsEvNode;

// The master's record of one linked station. The station's minimum current is
// the minimum of each of its vehicles.
class EvcsSlaveNbrNode {
public:
  void setEvcsSlaveNbrId(const uint64_t &value) { evcs_slave_nbr_id = value; }
  uint64_t getEvcsSlaveNbrId() const { return evcs_slave_nbr_id; }
  void setMinimumCurrent(const uint16_t &value) { minimum_current = value; }
  uint16_t getMinimumCurrent() const { return minimum_current; }
  void setAlive(const uint8_t &value) { alive = value; }
  uint8_t getAlive() const { return alive; }
  void setMissedPollCount(const uint8_t &value) { missed_poll_count = value; }
  uint8_t getMissedPollCount() const { return missed_poll_count; }
  void setPollAnswerCount(const uint32_t &value) { poll_answer_count = value; }
  uint32_t getPollAnswerCount() const { return poll_answer_count; }
  void setUpdateCount(const uint32_t &value) { update_count = value; }
  uint32_t getUpdateCount() const { return update_count; }
  // Stored separately from the vehicle list: adding to or removing from evList() leaves this count
  // as it was.
  void setEvCount(const uint8_t &value) { ev_count = value; }
  uint8_t getEvCount() const { return ev_count; }
  void setMaximumCurrent(const uint16_t &value) { maximum_current = value; }
  uint16_t getMaximumCurrent() const { return maximum_current; }
  void setThreePhase(const uint8_t &value) { three_phase = value; }
  uint8_t getThreePhase() const { return three_phase; }
  void setPhaseNo(const uint8_t &value) { phase_no = value; }
  uint8_t getPhaseNo() const { return phase_no; }
  void setVip(const uint8_t &value) { vip = value; }
  uint8_t getVip() const { return vip; }
  void setSocketDescriptor(const int &value) { socket_descriptor = value; }
  int getSocketDescriptor() const { return socket_descriptor; }
  void setPeerAddress(const sockaddr_in &value) { peer_address = value; }
  const sockaddr_in &getPeerAddress() const { return peer_address; }
  void setConnected(const uint8_t &value) { connected = value; }
  uint8_t getConnected() const { return connected; }
  // When the connection last brought a valid message (its start before the first one).
  void setLastHeard(const std::chrono::steady_clock::time_point &value) { last_heard = value; }
  std::chrono::steady_clock::time_point getLastHeard() const { return last_heard; }
  void setHeard(const uint8_t &value) { heard = value; }
  uint8_t getHeard() const { return heard; }

  // The live list, not a copy; a change to it can invalidate iterators that a caller still holds.
  std::vector<EvcsEvNode *> &evList() { return ev_list; }
  const std::vector<EvcsEvNode *> &evList() const { return ev_list; }
  LinkReassemblyBuffer &receiveBuffer() { return receive_buffer; }

private:
  uint64_t evcs_slave_nbr_id = 0; // 0 until the station's first message pins it
  uint16_t minimum_current = 0;
  uint8_t alive = 0;
  uint8_t missed_poll_count = 0;
  uint32_t poll_answer_count = 0;
  uint32_t update_count = 0;
  uint8_t ev_count = 0;
  uint16_t maximum_current = 0;
  uint8_t three_phase = 0;
  uint8_t phase_no = 0;
  uint8_t vip = 0;
  // -1 means no socket, because 0 is a valid descriptor. Destroying the record does not close it.
  int socket_descriptor = -1;
  sockaddr_in peer_address = {};
  uint8_t connected = 0;
  // Starts at the clock's epoch, which is no real moment of contact, so set it before measuring a
  // silence from it.
  std::chrono::steady_clock::time_point last_heard = {};
  uint8_t heard = 0; // 1 once the connection brought a valid message
  // Plain pointers: destroying the record deletes none of the vehicles, and a vehicle deleted
  // elsewhere must first be taken out of this list.
  std::vector<EvcsEvNode *> ev_list; // also linked into the service queue
  LinkReassemblyBuffer receive_buffer;
};
