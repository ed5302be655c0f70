#pragma once
#include "ev_node.h"
#include "link_message.h"

// The link entry of a vehicle and back.
EvcsEvEntry ev_entry_from_node(const EvcsEvNode &ev);
// What a station reports about its vehicle: everything but the queue position
// and the allowance, which are the master's own.
void apply_reported_entry(EvcsEvNode &ev, const EvcsEvEntry &entry);
