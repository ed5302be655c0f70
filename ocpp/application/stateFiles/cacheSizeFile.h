// CacheSizeFile.json: the offline store's last row id and replay position.
#pragma once

void writeCacheSize(int lastRowId, int readRow);
void readCacheSize();
