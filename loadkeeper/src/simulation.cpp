/*
 * Holds the simulation settings, which start as off with no master address.
 */
#include "simulation.h"

uint8_t simulation_mode = 0;
uint32_t master_ip_addr = 0;
char master_ip_addr_str[32] = "";
