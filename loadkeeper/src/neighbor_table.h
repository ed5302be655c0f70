#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "discovery_record.h"

// One station that answered discovery.
class UdpNeighborTable {
public:
  void setUntIpAddr(const uint32_t &value) { ip_addr = value; }
  uint32_t getUntIpAddr() const { return ip_addr; } // host byte order
  void setUntIpsecStatus(const bool &value) { live = value; }
  bool getUntIpsecStatus() const { return live; }
  void setUntNeiIpDeleteCnt(const uint8_t &value) { delete_cnt = value; }
  uint8_t getUntNeiIpDeleteCnt() const { return delete_cnt; }
  void decUntNeiIpDeleteCnt() {
    if (delete_cnt > 0) --delete_cnt;
  }
  void setUntSerialNumber(const uint64_t &value) { serial_number = value; }
  uint64_t getUntSerialNumber() const { return serial_number; }
  void setUntHwAddr(const std::string &value) { hw_addr = value; }
  const std::string &getUntHwAddr() const { return hw_addr; }

private:
  uint32_t ip_addr = 0;
  bool live = false;
  uint8_t delete_cnt = 0;
  uint64_t serial_number = 0;
  std::string hw_addr;
};

constexpr uint8_t NEIGHBOR_EXPIRY_SECONDS = 15;

// The neighbours in the order they were added; guarded by critical section 7
// together with the station role and the master address.
extern std::vector<UdpNeighborTable> UdpNeighborTableInfo;

// The table rules without locking (the caller holds section 7).
// Adds a new neighbour or refreshes a live one; 1 when it added one. A slave
// keeps masters only.
int neighbor_table_add_or_refresh(std::vector<UdpNeighborTable> &table, const RouterDiscoveryInfo &record,
                                  uint8_t role);
// One second passes: every live countdown goes down by one.
void neighbor_table_count_down(std::vector<UdpNeighborTable> &table);
// Live entries whose countdown ran out turn not live; their indexes.
std::vector<size_t> neighbor_table_expire(std::vector<UdpNeighborTable> &table);
// Removes the first entry with that address that is no longer live; true when one went.
bool neighbor_table_remove_expired(std::vector<UdpNeighborTable> &table, uint32_t host_addr);
bool neighbor_table_has_live(const std::vector<UdpNeighborTable> &table, uint32_t host_addr);

// The serial numbers of every neighbour, copied under section 7, for reports
// that must not hold the section while they send.
std::vector<uint64_t> neighbor_serials_snapshot();
