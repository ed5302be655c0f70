#pragma once

#include <string>

#include "station/stationDatabase.h"

// Shared steps of the program's own SQLite stores: every operation opens its
// database, runs its statements and closes it again.

// Runs one CREATE TABLE statement on the store at path (created when missing).
void createStoreTable(const std::string &path, const char *createSql, const char *openFailureFormat);

// Deletes the rows selected by sql and its one bound value, then compacts the file.
void deleteStoreRows(sqlite3 *db, const char *sql, const BoundValue &value);

// Deletes without a condition; compact is set where the store asks for VACUUM after.
bool clearStoreTable(sqlite3 *db, const char *sql, bool compact);

