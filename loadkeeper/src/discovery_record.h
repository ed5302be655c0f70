#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The 48-byte discovery datagram of UDP port 50555.
constexpr uint16_t DISCOVERY_PORT = 50555;
constexpr size_t DISCOVERY_RECORD_SIZE = 48;
constexpr uint8_t DISCOVERY_REQUEST = 0;
constexpr uint8_t DISCOVERY_RESPONSE = 1;
constexpr uint8_t DISCOVERY_DEVICE_MASTER = 1;
constexpr size_t DISCOVERY_MAC_TEXT_SIZE = 18;

class RouterDiscoveryInfo {
public:
  void setRdiIpAddr(const uint32_t &value) { ip_addr = value; }
  uint32_t getRdiIpAddr() const { return ip_addr; } // network byte order
  void setRdiAgeingTime(const uint8_t &value) { ageing_time = value; }
  uint8_t getRdiAgeingTime() const { return ageing_time; }
  void incRdiAgingTime() { ++ageing_time; }
  void setRdiRouteDiscComp(const uint8_t &value) { route_disc_comp = value; }
  uint8_t getRdiRouteDiscComp() const { return route_disc_comp; }
  void setRdiRequestType(const uint8_t &value) { request_type = value; }
  uint8_t getRdiRequestType() const { return request_type; }
  void setRdiTrialCnt(const uint8_t &value) { trial_cnt = value; }
  uint8_t getRdiTrialCnt() const { return trial_cnt; }
  void incRdiTrialCnt() { ++trial_cnt; }
  void setRdiDeviceType(const uint8_t &value) { device_type = value; }
  uint8_t getRdiDeviceType() const { return device_type; }
  void setRdiSerialNumber(const uint64_t &value) { serial_number = value; }
  uint64_t getRdiSerialNumber() const { return serial_number; }
  void setRdiHwAddr(const std::string &value) { hw_addr = value; }
  const std::string &getRdiHwAddr() const { return hw_addr; }

  // The datagram bytes; the engine's own state fields go out as zeros.
  void encode(uint8_t (&out)[DISCOVERY_RECORD_SIZE]) const;
  // False for a datagram shorter than the record; a longer one is read from
  // its first 48 bytes. A MAC text that is not 17 characters of hexadecimal
  // pairs and colons reads as empty.
  bool decode(const uint8_t *data, size_t size);

private:
  uint32_t ip_addr = 0;
  uint8_t ageing_time = 0;
  uint8_t route_disc_comp = 0;
  uint8_t request_type = 0;
  uint8_t trial_cnt = 0;
  uint8_t device_type = 0;
  uint64_t serial_number = 0;
  std::string hw_addr;
};

// A record is believed only when it names the address it came from and that
// address lies on eth0's subnet (all in network byte order).
bool discovery_record_acceptable(const RouterDiscoveryInfo &record, uint32_t source_addr, uint32_t eth0_addr,
                                 uint32_t eth0_netmask);
// A link peer is accepted from eth0's subnet only.
bool address_on_subnet(uint32_t addr, uint32_t eth0_addr, uint32_t eth0_netmask);
