/*
 * Builds two small SQLite files from scratch, each through the same writer, which takes a path, a
 * create statement and an insert with one parameter. Call these functions before the station
 * starts, because an existing file is deleted and replaced. Failures are thrown as runtime_error.
 */
#include "stationStores.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

void writeRows(const char *path, const char *create, const char *insert, const std::vector<std::string> &values,
               bool withZeroByte)
{
    std::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path, &db) != SQLITE_OK || sqlite3_exec(db, create, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that must be closed.
        sqlite3_close(db);
        throw std::runtime_error(std::string("cannot write ") + path);
    }
    for (const std::string &value : values) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, insert, -1, &statement, nullptr);
        // With the zero byte, "CACHED1" is bound as 8 bytes instead of 7.
        sqlite3_bind_text(statement, 1, value.c_str(), static_cast<int>(value.size() + (withZeroByte ? 1 : 0)),
                          SQLITE_TRANSIENT);
        int rc = sqlite3_step(statement);
        // Finalized before the result is checked, so both paths free the statement and the close
        // can succeed. A duplicate cache value breaks UNIQUE and throws.
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            sqlite3_close(db);
            throw std::runtime_error(std::string("cannot insert into ") + path);
        }
    }
    sqlite3_close(db);
}

}  // namespace

void writeLocalList(const std::vector<std::string> &acceptedIdTags)
{
    writeRows("/var/lib/holmak/locallist.db", "CREATE TABLE LocalList(idTag TEXT, status TEXT, expiryDate TEXT);",
              "INSERT INTO LocalList(idTag, status) VALUES(?, 'Accepted');", acceptedIdTags, false);
}

void writeAuthorizationCache(const std::vector<std::string> &idTags)
{
    writeRows("/var/lib/holmak/authocache.db", "CREATE TABLE IF NOT EXISTS Cache(Value TEXT UNIQUE);",
              "INSERT INTO Cache VALUES(?);", idTags, true);
}
