// changeAvailabiltyFile.json (spelled so in the field): the connector's
// availability, "1" Operative or "0" Inoperative.
#pragma once

#include <string>

// Writes the availability text and makes the availability in memory follow the file.
void writeConsoleParameters(const std::string &availability);
// Start-up: reads the file; a missing one is created with "1", an empty one removed.
void readConsoleParameters();
