/*
 * Defines the shared settings and flags; device_status starts as 1, a slave.
 */
#include "station_config.h"

MasterConfigFile config_file;
SlaveConfigFile slave_config_file;
std::atomic<uint8_t> slave_config_status{0};
uint16_t slave_ev_available_current = 0;
uint8_t device_status = 1;
std::atomic<uint8_t> slave_group_config_update_needed{0};
