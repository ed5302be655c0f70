#pragma once

#include <string>

// Readers of the configuration store from the station databases (the
// authorisation mode is read by ocppMode.h). Each takes
// the rowid to read (always 1) and returns 0 on success, 1 on failure; the
// store keeps its previous values for whatever a failed reader did not reach.
int readOcppConfigurations(int rowId);
int readGeneralSettings(int rowId);
int readChargeStation(int rowId);

// Writes one key back to webconfig.db ocppConfigurations. Only the keys with
// a fixed statement, matched exactly, are written; any other returns 1.
int updateOcppConfiguration(const std::string &key, const std::string &value);

