/*
 * Opens the SQLite file, creating it if missing, and runs the statements in order, so a later call
 * can add to a database made earlier.
 */
#include "testdb.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

void makeDatabase(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString &sql : statements) {
        char *error = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << qPrintable(sql) << ": " << (error ? error : "");
    }
    sqlite3_close(db);
}
