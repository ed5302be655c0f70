/*
 * Gives a new vehicle its starting currents on all three phases, read from the station's own slave
 * configuration.
 */
#include "ev_node.h"

#include "station_config.h"

EvcsEvNode::EvcsEvNode() {
  for (int p = 0; p < 3; ++p) {
    instant_charge_current[p] = slave_config_file.getMax();
    instant_max_current[p] = slave_config_file.getMax();
    instant_available_current[p] = slave_config_file.getEffectiveMin();
    instant_min_current[p] = slave_config_file.getEffectiveMin();
  }
}
