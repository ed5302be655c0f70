#pragma once
#include <cstdint>

// Simulation mode: this station is a slave of the master at a given address.
extern uint8_t simulation_mode;
extern uint32_t master_ip_addr;      // network byte order
extern char master_ip_addr_str[32];
