#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "discovery_record.h"
#include "neighbor_table.h"
#include "simulation.h"

// This station on eth0: written once under section 7 when discovery starts
// (zero and empty before).
extern char main_ip_addr[32];         // dotted text
extern uint32_t main_ip_address;      // network byte order
extern uint32_t main_ip_netmask;      // network byte order
extern char main_hw_addr[18];         // "02:00:0a:00:00:0b"
// Sets the master address that the slave side connects to (network byte
// order) and its text; the caller holds section 7, which guards both.
void set_master_address(uint32_t address);

// The eth0 address and netmask (network byte order); false when eth0 has none.
bool eth0_address(uint32_t &address, uint32_t &netmask);
// The same into the globals above, and the MAC text; false when eth0 has none.
bool main_ip_addr_function();
bool main_hw_addr_function();

// The discovery engine: its own ageing and completion state in the record's
// fields, shared by the sender and the receiver thread under its own lock.
class AutoIntMsgOperations : public RouterDiscoveryInfo {
public:
  // One second passes; true when discovery is not complete and a request is due.
  bool ageDiscovery();
  // A response came: discovery is complete for the next seconds.
  void discoveryAnswered();
  // The sender loop; never returns.
  void send();
  // The receiver loop on UDP port 50555; never returns.
  void receive();
  void routerDiscoveryFunc(const RouterDiscoveryInfo &record);
  void routerDiscoveryRequest(const RouterDiscoveryInfo &record);
  int udp_nbr_table_list_control_function(const RouterDiscoveryInfo &record);
  // Expires neighbours and, without holding section 7, posts their notices.
  void maintenance_udp_nbr_table();

private:
  std::mutex state_lock;
};

// Run by the AutoIntProc start-up thread; never returns.
void auto_integration_manager_function();

// Plain copy of a neighbour entry, as posted to the AutoIntProc queue.
struct UdpNeighborPost {
  uint32_t ip_addr; // host byte order
  uint8_t live;
  uint8_t delete_cnt;
  uint64_t serial_number;
  char hw_addr[18];
};

// Both wait 2 s, then post: id 1 with the record, id 2 with each expired entry.
void periodic_nbr_router_list_notification(const RouterDiscoveryInfo &record);
void periodic_nbr_router_list_delete_notification(const std::vector<UdpNeighborTable> &entries);

// AutoIntProc handlers: ids 1 and 2.
void addNeighbor(const uint8_t *payload);
void deleteNeighbor(const uint8_t *payload);
