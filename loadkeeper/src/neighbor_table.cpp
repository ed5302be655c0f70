/*
 * Holds the discovered stations and applies the rules by which they age. A sighting adds an entry
 * or sets its countdown back to 15; the one-second step lowers the countdown, and the expiry step
 * marks entries at 0 as not live but leaves them in the table. Erasing such an entry by address is
 * a separate step. The snapshot takes the lock itself, while the other functions work on a table
 * that the caller has locked.
 */
#include "neighbor_table.h"

#include <arpa/inet.h>

#include "critical_section.h"
#include "logging.h"

std::vector<UdpNeighborTable> UdpNeighborTableInfo;

int neighbor_table_add_or_refresh(std::vector<UdpNeighborTable> &table, const RouterDiscoveryInfo &record,
                                  uint8_t role) {
  // The record carries the address in network order and the table keeps host order, so convert
  // before comparing or storing.
  const uint32_t host_addr = ntohl(record.getRdiIpAddr());
  if (role == 1 && record.getRdiDeviceType() != DISCOVERY_DEVICE_MASTER) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "udp_nbr_table_list_control_function slave for slave %x\n", host_addr);
    return 0;
  }
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].getUntIpAddr() != host_addr) continue;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "UdpNeighborTableInfo nei ip addr available %x ?numof=%d\n", host_addr,
                static_cast<int>(i));
    // An expired entry is not revived here: it stays until it is removed, and the next record
    // after that adds it anew.
    if (table[i].getUntIpsecStatus()) table[i].setUntNeiIpDeleteCnt(NEIGHBOR_EXPIRY_SECONDS);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "found %d ?numof=%d\n", 0, static_cast<int>(i));
    return 0;
  }
  UdpNeighborTable entry;
  entry.setUntIpAddr(host_addr);
  entry.setUntIpsecStatus(true);
  entry.setUntNeiIpDeleteCnt(NEIGHBOR_EXPIRY_SECONDS);
  entry.setUntSerialNumber(record.getRdiSerialNumber());
  entry.setUntHwAddr(record.getRdiHwAddr());
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "found %d ?numof=%d\n", 1, static_cast<int>(table.size()));
  table.push_back(entry);
  return 1;
}

void neighbor_table_count_down(std::vector<UdpNeighborTable> &table) {
  for (UdpNeighborTable &entry : table)
    if (entry.getUntIpsecStatus()) entry.decUntNeiIpDeleteCnt();
}

// Clearing the live flag makes each expiry show up in one result only. The indexes hold until the
// table changes, since an erase shifts the later entries down.
std::vector<size_t> neighbor_table_expire(std::vector<UdpNeighborTable> &table) {
  std::vector<size_t> expired;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].getUntIpsecStatus() && table[i].getUntNeiIpDeleteCnt() == 0) {
      table[i].setUntIpsecStatus(false);
      expired.push_back(i);
    }
  }
  return expired;
}

bool neighbor_table_remove_expired(std::vector<UdpNeighborTable> &table, uint32_t host_addr) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->getUntIpAddr() == host_addr && !it->getUntIpsecStatus()) {
      table.erase(it);
      // Return at once, because the erase has made the iterator invalid.
      return true;
    }
  }
  return false;
}

bool neighbor_table_has_live(const std::vector<UdpNeighborTable> &table, uint32_t host_addr) {
  for (const UdpNeighborTable &entry : table)
    if (entry.getUntIpAddr() == host_addr && entry.getUntIpsecStatus()) return true;
  return false;
}

std::vector<uint64_t> neighbor_serials_snapshot() {
  std::vector<uint64_t> serials;
  CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
  for (const UdpNeighborTable &entry : UdpNeighborTableInfo) serials.push_back(entry.getUntSerialNumber());
  return serials;
}
