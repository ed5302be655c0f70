// Unique ids of the CALLs the charge point sent, per action, so that each
// CALLRESULT finds the request it answers. A slot keeps the ids of the last
// few requests of its action: two overlapping requests each get their answer.
#pragma once

#include <cstddef>

enum { REQUEST_ID_TEXT = 64, REQUEST_IDS_PER_SLOT = 8 };

// In the order answers are matched.
enum RequestIdSlot {
    SLOT_AUTHORIZE,
    SLOT_BOOT_NOTIFICATION,
    SLOT_HEARTBEAT,
    SLOT_METER_VALUES,
    SLOT_START_TRANSACTION,
    SLOT_STATUS_NOTIFICATION,
    SLOT_STOP_TRANSACTION,
    SLOT_DIAGNOSTICS_STATUS_NOTIFICATION,
    SLOT_FIRMWARE_STATUS_NOTIFICATION,
    SLOT_SECURITY_EVENT_NOTIFICATION,
    SLOT_SIGN_CERTIFICATE,
    SLOT_REPLAYED_START_TRANSACTION,  // the offline replay's frames, answered apart
    SLOT_REPLAYED_METER_VALUES,
    SLOT_REPLAYED_STOP_TRANSACTION,
    REQUEST_ID_SLOT_COUNT
};

// Records uniqueId as the newest request of the slot's action; the oldest one
// is forgotten when the slot is full.
void rememberRequestId(RequestIdSlot slot, const char *uniqueId);

// Used by the offline replay, which resends a stored frame under its id.
// Copies the newest id of the slot into dest (empty when none); returns dest.
char *copyLatestRequestId(RequestIdSlot slot, char *dest, size_t destSize);

// Finds the slot that holds uniqueId, forgets the id there (a request is
// answered once) and returns the slot; -1 when no slot holds it.
int takeRequestIdSlot(const char *uniqueId);

// Forgets every id (tests).
void clearRequestIdSlots();
