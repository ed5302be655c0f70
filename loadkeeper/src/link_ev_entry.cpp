/*
 * Copies a vehicle between the node kept in memory and the entry carried in link messages. The two
 * directions differ: the outgoing entry includes the master's queue position and allowance, while
 * a report leaves both untouched in the node.
 */
#include "link_ev_entry.h"

EvcsEvEntry ev_entry_from_node(const EvcsEvNode &ev) {
  EvcsEvEntry entry;
  entry.ev_id = ev.getEvId();
  entry.ev_type = ev.getEvType();
  entry.queue_position = ev.getQueuePosition();
  entry.charging_time = ev.getChargingTime();
  entry.phase_type = ev.getPhaseType();
  entry.phase_no = ev.getPhaseNo();
  entry.vip = ev.getVip();
  for (int p = 0; p < 3; ++p) {
    entry.charge_current[p] = ev.getInstantChargeCurrent(p);
    entry.available_current[p] = ev.getInstantAvailableCurrent(p);
    entry.min_current[p] = ev.getInstantMinCurrent(p);
    entry.max_current[p] = ev.getInstantMaxCurrent(p);
  }
  return entry;
}

// Owner, queue links and the changed mark stay as they are, so the caller has to set those itself.
void apply_reported_entry(EvcsEvNode &ev, const EvcsEvEntry &entry) {
  ev.setEvId(entry.ev_id);
  ev.setEvType(entry.ev_type);
  ev.setChargingTime(entry.charging_time);
  ev.setPhaseType(entry.phase_type);
  ev.setPhaseNo(entry.phase_no);
  ev.setVip(entry.vip);
  for (int p = 0; p < 3; ++p) {
    ev.setInstantChargeCurrent(p, entry.charge_current[p]);
    ev.setInstantMinCurrent(p, entry.min_current[p]);
    ev.setInstantMaxCurrent(p, entry.max_current[p]);
  }
}
