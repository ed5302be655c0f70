#pragma once

#include <string>

// cache.db: OCPP-J frames kept while the central system cannot be reached.
void createOfflineMessageTable();
// Used by the offline store and replay of transaction frames. Stores a frame; on success the queue's last row id follows and the
// cache-size file is saved. Returns the new row id, or 0 when nothing was stored.
int insertOfflineMessage(const std::string &frame);
// Used by the offline replay. Reads the whole stored frame of rowId into frame. Returns 1 when the row exists.
int readOfflineMessage(int rowId, std::string &frame);
// Used by the offline replay once a replayed frame is answered.
void deleteOfflineMessage(int rowId);

// Start-up: the replay position of CacheSizeFile.json is checked against the
// rows really stored, so that a lost or stale file neither hides rows nor
// points past them.
void alignOfflineCursorWithStore();
