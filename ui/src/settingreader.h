#pragma once

#include <QString>
#include <functional>

// Reads one display setting: the primary database first, the fallback when the primary
// cannot be opened or read. onValue gets each row's value (nullptr for NULL), or is
// called once with nullptr when neither database could be read.
void readSetting(const QString &primary, const QString &fallback, const char *sql,
                 const std::function<void(const QString *)> &onValue);
