#pragma once

#include <string>

#include "station/stationDatabase.h"

// Reads the row rowId of a settings table (statement with one rowid
// parameter), handing each row to onRow. Logs the failures with the reader's
// own open and select messages. Returns 0 when stepping ended cleanly, else 1.
int readSettingsRow(const std::string &path, DatabaseOpenMode mode, const char *sql, int rowId,
                    const char *openFailure, const char *selectFailure, const RowHandler &onRow);

// Writes one settings value with a fixed statement text; 0 on success, else 1.
int writeSettingsValue(const std::string &path, const char *sql, const std::string &value, const char *openFailure,
                       const char *writeFailure);

std::string webconfigPath();

