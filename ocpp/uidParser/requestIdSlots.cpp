/*
 * Remembers the ids of sent requests per slot and finds the slot again when an answer arrives.
 * rememberRequestId writes into the slot's ring, copyLatestRequestId reads its newest entry, and
 * takeRequestIdSlot searches the rings and blanks the match. An empty text marks a free entry, and
 * one lock guards the whole table.
 */
#include "requestIdSlots.h"

#include <cstring>
#include <mutex>

namespace {

// Each slot is a small ring of ids, newest at newest[slot].
struct RequestIdTable {
    char ids[REQUEST_ID_SLOT_COUNT][REQUEST_IDS_PER_SLOT][REQUEST_ID_TEXT];
    int newest[REQUEST_ID_SLOT_COUNT];
};

std::mutex requestIdLock;  // guards requestIdSlots: builders, handlers and the receive thread share it
RequestIdTable requestIdSlots;

void copyId(char *dest, size_t destSize, const char *id)
{
    if (destSize == 0)
        return;
    size_t length = strnlen(id, destSize - 1);
    memcpy(dest, id, length);
    dest[length] = '\0';
}

}  // namespace

void rememberRequestId(RequestIdSlot slot, const char *uniqueId)
{
    if (slot < 0 || slot >= REQUEST_ID_SLOT_COUNT || !uniqueId)
        return;
    std::lock_guard<std::mutex> hold(requestIdLock);
    // newest starts at 0, so the first id goes to place 1, the eighth to 0 and the ninth back to
    // 1, over the first.
    int next = (requestIdSlots.newest[slot] + 1) % REQUEST_IDS_PER_SLOT;
    copyId(requestIdSlots.ids[slot][next], REQUEST_ID_TEXT, uniqueId);
    requestIdSlots.newest[slot] = next;
}

char *copyLatestRequestId(RequestIdSlot slot, char *dest, size_t destSize)
{
    if (destSize > 0)
        dest[0] = '\0';
    if (slot < 0 || slot >= REQUEST_ID_SLOT_COUNT)
        return dest;
    std::lock_guard<std::mutex> hold(requestIdLock);
    copyId(dest, destSize, requestIdSlots.ids[slot][requestIdSlots.newest[slot]]);
    return dest;
}

int takeRequestIdSlot(const char *uniqueId)
{
    // An empty id would match a free entry.
    if (!uniqueId || !uniqueId[0])
        return -1;
    std::lock_guard<std::mutex> hold(requestIdLock);
    for (int slot = 0; slot < REQUEST_ID_SLOT_COUNT; slot++)
        for (int entry = 0; entry < REQUEST_IDS_PER_SLOT; entry++)
            if (strncmp(requestIdSlots.ids[slot][entry], uniqueId, REQUEST_ID_TEXT) == 0) {
                // newest stays put, so copyLatestRequestId gives an empty text once the newest id
                // is taken.
                requestIdSlots.ids[slot][entry][0] = '\0';
                return slot;
            }
    return -1;
}

void clearRequestIdSlots()
{
    std::lock_guard<std::mutex> hold(requestIdLock);
    memset(&requestIdSlots, 0, sizeof requestIdSlots);
}
