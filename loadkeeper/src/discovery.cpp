/*
 * Finds the other stations on the eth0 network by UDP broadcast and keeps the neighbour table and
 * the master's address current. auto_integration_manager_function waits for the configuration and
 * an address, then runs two loops on one engine: a sender thread that broadcasts requests and ages
 * the table, and the receiver, which answers requests and records responses. Changes to the table
 * leave as queue messages, whose payloads addNeighbor and deleteNeighbor read. Section 7 guards
 * the table, the role and the master address here, and state_lock the discovery ageing state;
 * neither is held across a sleep or a send.
 */
#include "discovery.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "bus_messages.h"
#include "critical_section.h"
#include "master_side.h"
#include "master_tables.h"
#include "logging.h"
#include "proc_queue.h"
#include "station_config.h"
#include "station_files.h"

char main_ip_addr[32] = {};
// This address and the netmask are kept in network byte order, as the interface delivers them.
uint32_t main_ip_address = 0;
uint32_t main_ip_netmask = 0;
char main_hw_addr[18] = {};

namespace {

const char kInterface[] = "eth0";
constexpr int kAutoIntQueueKey = 2237;
// The id tells the two payload layouts apart: 1 carries an encoded discovery record, 2 the bytes
// of a UdpNeighborPost.
constexpr uint8_t kAddNeighborId = 1;
constexpr uint8_t kDeleteNeighborId = 2;
constexpr int kNotificationDelayMs = 2000;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A UDP socket that only works on eth0.
int eth0_udp_socket() {
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  // Without the binding a broadcast could leave, or a datagram arrive, through another interface,
  // so a failure gives up the socket.
  if (setsockopt(descriptor, SOL_SOCKET, SO_BINDTODEVICE, kInterface, sizeof(kInterface)) < 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

bool interface_request(unsigned long request, ifreq &answer) {
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return false;
  std::memset(&answer, 0, sizeof(answer));
  std::strncpy(answer.ifr_name, kInterface, IFNAMSIZ - 1);
  answer.ifr_addr.sa_family = AF_INET;
  const bool ok = ioctl(descriptor, request, &answer) == 0;
  close(descriptor);
  return ok;
}

sockaddr_in discovery_address(uint32_t host_address) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(DISCOVERY_PORT);
  address.sin_addr.s_addr = htonl(host_address);
  return address;
}

uint32_t address_of(const ifreq &answer) {
  return reinterpret_cast<const sockaddr_in *>(&answer.ifr_addr)->sin_addr.s_addr;
}

} // namespace

// Sets the binary and the text form together so that they stay in step. The address comes in
// network byte order; the shifts need host order to take the first octet from the top byte.
void set_master_address(uint32_t address) {
  master_ip_addr = address;
  const uint32_t host = ntohl(address);
  std::snprintf(master_ip_addr_str, sizeof(master_ip_addr_str), "%d.%d.%d.%d", (host >> 24) & 0xFF,
                (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
}

bool eth0_address(uint32_t &address, uint32_t &netmask) {
  ifreq answer;
  if (!interface_request(SIOCGIFADDR, answer)) return false;
  address = address_of(answer);
  if (!interface_request(SIOCGIFNETMASK, answer)) return false;
  netmask = address_of(answer);
  // An address of 0 counts as none, which keeps the start-up loop waiting.
  return address != 0;
}

bool main_ip_addr_function() {
  uint32_t address = 0;
  if (!eth0_address(address, main_ip_netmask)) return false;
  inet_ntop(AF_INET, &address, main_ip_addr, sizeof(main_ip_addr));
  return true;
}

bool main_hw_addr_function() {
  // Six bytes as two hex digits each with five colons make 17 characters, which with the zero fill
  // main_hw_addr. Clearing it first means that a failed request leaves it empty.
  std::memset(main_hw_addr, 0, sizeof(main_hw_addr));
  ifreq answer;
  if (!interface_request(SIOCGIFHWADDR, answer)) return false;
  const unsigned char *mac = reinterpret_cast<const unsigned char *>(answer.ifr_hwaddr.sa_data);
  std::snprintf(main_hw_addr, sizeof(main_hw_addr), "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return true;
}

void AutoIntMsgOperations::routerDiscoveryFunc(const RouterDiscoveryInfo &record) {
  const int descriptor = eth0_udp_socket();
  if (descriptor < 0) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "socket error\n");
    return;
  }
  const int on = 1;
  // The kernel refuses a send to the broadcast address without this option.
  setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
  sockaddr_in target = discovery_address(INADDR_BROADCAST);
  uint8_t bytes[DISCOVERY_RECORD_SIZE];
  record.encode(bytes);
  if (sendto(descriptor, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr *>(&target), sizeof(target)) < 0)
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "discovery broadcast failed: %s\n", std::strerror(errno));
  close(descriptor);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "send udp broadcast\n");
}

// After an answer the flag is 1 and no request goes out until the count passes 4. Then both are
// reset, and a request is due on each pass until the next answer.
bool AutoIntMsgOperations::ageDiscovery() {
  std::lock_guard<std::mutex> guard(state_lock);
  incRdiAgingTime();
  if (getRdiAgeingTime() > 4) {
    setRdiAgeingTime(0);
    setRdiRouteDiscComp(0);
  }
  return getRdiRouteDiscComp() == 0;
}

void AutoIntMsgOperations::discoveryAnswered() {
  std::lock_guard<std::mutex> guard(state_lock);
  setRdiRouteDiscComp(1);
  setRdiAgeingTime(0);
}

void AutoIntMsgOperations::send() {
  for (;;) {
    const bool request_due = ageDiscovery();
    {
      CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
      // The table is counted down once per pass, about every second; a pass that reports expired
      // entries takes two seconds longer.
      neighbor_table_count_down(UdpNeighborTableInfo);
    }
    if (request_due) {
      RouterDiscoveryInfo request;
      request.setRdiIpAddr(main_ip_address);
      request.setRdiRequestType(DISCOVERY_REQUEST);
      routerDiscoveryFunc(request);
    }
    maintenance_udp_nbr_table();
    sleep_ms(1000);
  }
}

void AutoIntMsgOperations::maintenance_udp_nbr_table() {
  std::vector<UdpNeighborTable> expired;
  {
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    // The copies let the notices go out after the section is released; the entries themselves are
    // taken out later, in deleteNeighbor.
    for (size_t index : neighbor_table_expire(UdpNeighborTableInfo)) {
      expired.push_back(UdpNeighborTableInfo[index]);
      logStandard(LOG_COLOUR_INFO, LOG_INFO, "delete nbr=%d time=%ld\n", static_cast<int>(index),
                  static_cast<long>(std::time(nullptr)));
    }
  }
  // The notices wait without section 7: the receiver and the group report need it meanwhile.
  if (!expired.empty()) periodic_nbr_router_list_delete_notification(expired);
}

// Runs for the life of the program: without a socket or the port it ends the process, otherwise
// the loop does not return.
void AutoIntMsgOperations::receive() {
  const int descriptor = eth0_udp_socket();
  if (descriptor < 0) {
    logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "socket creation failed: %s\n", std::strerror(errno));
    std::exit(1);
  }
  const int on = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in local = discovery_address(INADDR_ANY);
  if (bind(descriptor, reinterpret_cast<sockaddr *>(&local), sizeof(local)) < 0) {
    logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "bind failed: %s\n", std::strerror(errno));
    std::exit(1);
  }
  uint8_t bytes[1024];
  for (;;) {
    sockaddr_in source = {};
    socklen_t source_length = sizeof(source);
    const ssize_t count =
        recvfrom(descriptor, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr *>(&source), &source_length);
    if (count < 0) continue;
    char source_text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &source.sin_addr, source_text, sizeof(source_text));
    RouterDiscoveryInfo record;
    // A datagram must first decode and then pass the check against its sender's address and this
    // station's address and netmask before it is acted on; a rejected one is only logged.
    if (!record.decode(bytes, static_cast<size_t>(count))) {
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "discovery datagram of %d bytes from %s dropped\n",
                  static_cast<int>(count), source_text);
      continue;
    }
    if (!discovery_record_acceptable(record, source.sin_addr.s_addr, main_ip_address, main_ip_netmask)) {
      logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "discovery record from %s dropped: foreign address\n",
                  source_text);
      continue;
    }
    routerDiscoveryRequest(record);
  }
}

// An answer is broadcast as well, so other stations can record it, not just the one that asked. It
// is built under section 7 but sent after the release.
void AutoIntMsgOperations::routerDiscoveryRequest(const RouterDiscoveryInfo &record) {
  if (record.getRdiRequestType() == DISCOVERY_REQUEST) {
    RouterDiscoveryInfo answer;
    {
      CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
      answer.setRdiIpAddr(main_ip_address);
      answer.setRdiRequestType(DISCOVERY_RESPONSE);
      answer.setRdiDeviceType(device_status == 0 ? DISCOVERY_DEVICE_MASTER : 0);
      answer.setRdiSerialNumber(slave_config_file.getSerialNumber());
      answer.setRdiHwAddr(main_hw_addr);
    }
    routerDiscoveryFunc(answer);
  } else if (record.getRdiRequestType() == DISCOVERY_RESPONSE) {
    discoveryAnswered();
    // The section is released when the table call returns, so the two-second delay of the
    // notification holds up only the receiver; datagrams arriving meanwhile wait in the socket
    // buffer.
    if (udp_nbr_table_list_control_function(record) == 1) periodic_nbr_router_list_notification(record);
  }
}

int AutoIntMsgOperations::udp_nbr_table_list_control_function(const RouterDiscoveryInfo &record) {
  CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
  return neighbor_table_add_or_refresh(UdpNeighborTableInfo, record, device_status);
}

void periodic_nbr_router_list_notification(const RouterDiscoveryInfo &record) {
  sleep_ms(kNotificationDelayMs);
  uint8_t bytes[DISCOVERY_RECORD_SIZE];
  record.encode(bytes);
  proc_queue_poster->post(kAutoIntQueueKey, kAddNeighborId, bytes, sizeof(bytes), false);
}

void periodic_nbr_router_list_delete_notification(const std::vector<UdpNeighborTable> &entries) {
  // One delay covers the whole batch, not each entry.
  sleep_ms(kNotificationDelayMs);
  for (const UdpNeighborTable &entry : entries) {
    UdpNeighborPost post = {};
    post.ip_addr = entry.getUntIpAddr();
    post.live = entry.getUntIpsecStatus() ? 1 : 0;
    post.delete_cnt = entry.getUntNeiIpDeleteCnt();
    post.serial_number = entry.getUntSerialNumber();
    std::strncpy(post.hw_addr, entry.getUntHwAddr().c_str(), sizeof(post.hw_addr) - 1);
    proc_queue_poster->post(kAutoIntQueueKey, kDeleteNeighborId, &post, sizeof(post), false);
  }
}

void addNeighbor(const uint8_t *payload) {
  RouterDiscoveryInfo record;
  record.decode(payload, DISCOVERY_RECORD_SIZE);
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "AutoIntProc addNeighbor message is received.\n");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "getRdiIpAddr %ld\n", static_cast<long>(ntohl(record.getRdiIpAddr())));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "getRdiDeviceType %d\n", record.getRdiDeviceType());
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "serial_number %ld\n", static_cast<long>(record.getRdiSerialNumber()));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "hw addr %s\n", record.getRdiHwAddr().c_str());
  // A slave follows a neighbour only if that one reports itself as master; other records leave the
  // master address as it is.
  CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
  if (device_status == 0) {
    // A master's own charge point links to the master on this station, never to a neighbour.
    set_master_address(main_ip_address);
  } else if (record.getRdiDeviceType() == DISCOVERY_DEVICE_MASTER) {
    set_master_address(record.getRdiIpAddr());
  }
}

void deleteNeighbor(const uint8_t *payload) {
  UdpNeighborPost post;
  // Copied because the payload bytes need not be aligned for the struct.
  std::memcpy(&post, payload, sizeof(post));
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "AutoIntProc  delete Neighbor message is received.\n");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "getUntIpAddr %x\n", post.ip_addr);
  bool report = false;
  {
    CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
    // The removal stands first in the condition so that it also runs on a slave; the report
    // follows only when the removal succeeds and this station is the master.
    report = neighbor_table_remove_expired(UdpNeighborTableInfo, post.ip_addr) && device_status == 0;
  }
  // The group report takes its own snapshot of the table; section 7 is not held while it sends.
  if (report) zeromqSenderFunction(kMasterGroupCpInformation);
}

void auto_integration_manager_function() {
  // Lives on this stack while the detached sender uses it, which holds because receive does not
  // return.
  AutoIntMsgOperations engine;
  if (simulation_mode != 0) {
    // In simulation the master's address comes from the command line, so this thread just idles
    // without discovery.
    for (;;) sleep_ms(200);
  }
  for (;;) {
    bool ready;
    {
      CriticalSectionGuard guard(dhcp_config_cs_elem_ptr);
      // Section 6 is held for the test alone and freed before the sleep, so others can take it
      // between tries.
      ready = config_maintenance_function() == 1 && master_config_status == 1 && slave_config_status == 1;
    }
    if (ready) break;
    sleep_ms(200);
  }
  bool warned = false;
  for (;;) {
    {
      // The slave side reads the station's address and MAC for its parameters.
      CriticalSectionGuard guard(auto_int_config_cs_elem_ptr);
      if (main_ip_addr_function()) {
        main_hw_addr_function();
        // Both loops use this value, so it is set before either starts.
        inet_pton(AF_INET, main_ip_addr, &main_ip_address);
        break;
      }
    }
    if (!warned) logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "eth0 has no IPv4 address yet, discovery waits\n");
    warned = true;
    sleep_ms(1000);
  }
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "main_ip_addr %x\n", main_ip_address);
  neighbor_serial_numbers = neighbor_serials_snapshot;
  std::thread sender(&AutoIntMsgOperations::send, &engine);
  sender.detach();
  engine.receive();
}
