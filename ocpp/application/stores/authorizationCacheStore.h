#pragma once

#include <string>

// authocache.db: idTags the central system accepted.
void createAuthorizationCacheTable();
void insertAuthorizationCache(const std::string &idTag);
// 1 when the idTag is cached, 0 when not or on failure.
int lookupAuthorizationCache(const std::string &idTag);
void deleteAuthorizationCacheEntry(const std::string &idTag);
// Used by ClearCache; false when the cache could not be emptied.
bool clearAuthorizationCache();

