// A configuration key found by its name, without regard to letter case.
#pragma once

#include <string>

// Index of the key in configurationKeyTable, or -1 (also for the keys the
// charge point knows of but does not offer, which are reported unknown).
int findConfigurationKey(const std::string &name);
