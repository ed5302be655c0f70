/*
 * Brings up the master end of the link once the settings give this station role 0, and keeps it
 * running. Settings arrive through EvcsConfigUpdate, while the listener thread in tcp_server_exec
 * polls for them, builds the listener and node, and then serves the link without returning. The
 * finished node is published through an atomic pointer, which the tick and the settings handler
 * test before use. Settings are guarded by settings_lock and node state by the node's own lock;
 * the two are taken one after the other, not nested.
 */
#include "master_side.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "discovery.h"
#include "logging.h"
#include "station_config.h"
#include "working_parameter_restore.h"

std::atomic<uint8_t> master_config_status{0};
std::unique_ptr<tcp_server_socket> master_listener;
// Null until create_master_side has restored the node and handed it to the listener, so readers
// must allow for null.
std::atomic<EvcsMasterNode *> master_node{nullptr};

namespace {

constexpr int kWaitMs = 500;
// Counted in calls of lbserver_tick: ticks 0, 60 and 120 refresh, tick 61 does not.
constexpr uint32_t kRefreshTicks = 60;
// The settings are written on the LBServerProc thread and watched by the listener thread.
std::mutex settings_lock;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads both fields under one lock, so a half-applied update cannot pass for the master role.
bool master_role_set() {
  std::lock_guard<std::mutex> guard(settings_lock);
  return config_file.getValid() == 1 && config_file.getRole() == 0;
}

} // namespace

void EvcsConfigUpdate(const DlmConfigInfoPost &settings) {
  {
    std::lock_guard<std::mutex> guard(settings_lock);
    config_file.setLoadManagement(static_cast<uint8_t>(settings.load_managment));
    config_file.setLoadManagementMode(static_cast<uint8_t>(settings.load_management_mode));
    config_file.setRole(static_cast<uint8_t>(settings.cp_role));
    config_file.setTotalCurrentLimitPerPhase(static_cast<uint16_t>(settings.total_current_limit_per_phase));
    config_file.setFifoPercentage(static_cast<uint8_t>(settings.fifo_percentage));
    config_file.setSupplyType(static_cast<uint8_t>(settings.supply_type));
    config_file.setValid(1);
  }
  if (EvcsMasterNode *node = master_node.load()) {
    std::lock_guard<std::mutex> guard(node->getLock());
    node->setRunFlag(1);
  }
  master_config_status = 1;
}

EvcsMasterNode *create_master_side(uint16_t port) {
  master_listener.reset(new tcp_server_socket(port));
  if (simulation_mode == 0) {
    uint32_t address = 0;
    uint32_t netmask = 0;
    bool warned = false;
    // Blocks the listener thread, retrying every 500 ms but warning just once.
    while (!eth0_address(address, netmask)) {
      if (!warned) logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "eth0 has no IPv4 address yet, link port waits\n");
      warned = true;
      sleep_ms(kWaitMs);
    }
    master_listener->setBindAddress(address);
    master_listener->setPeerNetmask(netmask);
  }
  master_listener->tcp_server_open(port);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "DLBM TCP Server Socket Opened!\n");
  EvcsMasterNode *node;
  {
    std::lock_guard<std::mutex> guard(settings_lock); // the queue takes the supply settings
    node = new EvcsMasterNode(slave_config_file.getSerialNumber(), master_listener.get());
  }
  {
    // Before any station can link: a vehicle queued first would overwrite the
    // previous run's rows before they are read.
    std::lock_guard<std::mutex> guard(node->getLock());
    get_previous_working_parameters_function();
  }
  master_listener->setMasterNode(node);
  // Stored last, so a tick cannot run maintenance on a node whose previous parameters are still
  // being restored.
  master_node.store(node);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "MasterNode Created!\n");
  return node;
}

void tcp_server_exec() {
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "tcp_server_exec run\n");
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "LBServerProc::tcp_server_exec(): %d\n", static_cast<int>(syscall(SYS_gettid)));
  while (!master_role_set()) sleep_ms(kWaitMs);
  create_master_side(EVCS_LINK_PORT);
  logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "TCP Server Maintenance Starting...\n");
  for (;;) {
    master_listener->tcp_server_maintenance();
    sleep_ms(kWaitMs);
  }
}

// Ticks before the node exists do nothing; later ones hold its lock throughout, refresh included.
void lbserver_tick(uint32_t tick_counter) {
  EvcsMasterNode *node = master_node.load();
  if (node == nullptr) return;
  std::lock_guard<std::mutex> guard(node->getLock());
  // The restore itself ran when the node was made (create_master_side).
  if (tick_counter % kRefreshTicks == 0) periodic_file_timestamp_update_function();
  node->EvcsMasterNodeMaintenance();
}
