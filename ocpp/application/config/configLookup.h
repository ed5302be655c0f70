// Which configuration keys a GetConfiguration names, recognised without
// regard to letter case.
#pragma once

#include <string>
#include <vector>

// Index of the key in configurationKeyTable, or -1 (also for the keys the
// charge point knows of but does not offer, which are reported unknown).
int findConfigurationKey(const std::string &name);

// Answers a GetConfiguration for the named keys: every offered key it names
// once, in the order named, and the other names as unknown keys.
void applicationGetBUFFER(const std::vector<std::string> &requestedKeys, const char *uniqueId);
