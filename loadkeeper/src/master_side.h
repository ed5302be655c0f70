#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "dlm_records.h"
#include "link_master.h"

// The master side of the station link, run by LBServerProc on a master
// station: the settings, the listener thread and the tick.
extern std::atomic<uint8_t> master_config_status; // 1 once settings arrived; read by discovery
extern std::unique_ptr<tcp_server_socket> master_listener;
// Made once by the listener thread, then read by the tick.
extern std::atomic<EvcsMasterNode *> master_node;

// LBServerProc id 1.
void EvcsConfigUpdate(const DlmConfigInfoPost &settings);
// The listener thread: waits for the master role, then serves the link port for ever.
void tcp_server_exec();
// Listener and node on the port (0: any free port, for tests); bound to eth0
// and open to its subnet only, except in simulation mode.
EvcsMasterNode *create_master_side(uint16_t port);
// LBServerProc tick, after its own counter went up.
void lbserver_tick(uint32_t tick_counter);
