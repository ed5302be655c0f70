/*
 * Converts a discovery record to and from its fixed byte layout, and checks a received one against
 * its sender and eth0's subnet.
 */
#include "discovery_record.h"

#include <cstring>

#include "link_message.h"

void RouterDiscoveryInfo::encode(uint8_t (&out)[DISCOVERY_RECORD_SIZE]) const {
  std::memset(out, 0, sizeof(out));
  std::memcpy(out, &ip_addr, 4);
  out[6] = request_type;
  out[8] = device_type;
  // Lowest byte first, whatever the host's byte order: 0x0102 puts 02 at offset 16 and 01 at 17.
  // decode rebuilds it from offset 23 down.
  for (int i = 0; i < 8; ++i) out[16 + i] = static_cast<uint8_t>(serial_number >> (8 * i));
  // No more than 17 characters, so byte 41 stays zero and ends the text.
  std::memcpy(out + 24, hw_addr.data(), hw_addr.size() < 17 ? hw_addr.size() : 17);
}

bool RouterDiscoveryInfo::decode(const uint8_t *data, size_t size) {
  if (size < DISCOVERY_RECORD_SIZE) return false;
  std::memcpy(&ip_addr, data, 4);
  ageing_time = data[4];
  route_disc_comp = data[5];
  request_type = data[6];
  trial_cnt = data[7];
  device_type = data[8];
  serial_number = 0;
  for (int i = 7; i >= 0; --i) serial_number = (serial_number << 8) | data[16 + i];
  char mac[EVCS_LINK_MAC_TEXT_SIZE];
  copy_mac_text(mac, data + 24, DISCOVERY_MAC_TEXT_SIZE);
  hw_addr = mac;
  return true;
}

bool address_on_subnet(uint32_t addr, uint32_t eth0_addr, uint32_t eth0_netmask) {
  // Without the zero test, an unset address and netmask would match any sender, as both sides
  // would be 0.
  return eth0_addr != 0 && (addr & eth0_netmask) == (eth0_addr & eth0_netmask);
}

bool discovery_record_acceptable(const RouterDiscoveryInfo &record, uint32_t source_addr, uint32_t eth0_addr,
                                 uint32_t eth0_netmask) {
  return record.getRdiIpAddr() == source_addr && address_on_subnet(source_addr, eth0_addr, eth0_netmask);
}
