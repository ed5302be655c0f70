#pragma once

#include <string>

// locallist.db, filled by the smart-charging service: 1 when idTag is listed
// as Accepted, else 0 (also for a missing database or table).
int lookupLocalList(const std::string &idTag);

