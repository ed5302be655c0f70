#pragma once

#include <QString>
#include <QTemporaryDir>

// Writes a small SQLite database for a test: each statement is run in order.
void makeDatabase(const QString &path, const QStringList &statements);

// A fresh folder with StationFiles pointing into it (nothing exists yet).
struct TestStation
{
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(name); }
};
