#pragma once

#include <QJsonObject>
#include <QString>

// How the display reads members of a bus message; absent or mistyped members give defaults.
QString memberText(const QJsonObject &object, const char *name);     // "" unless a string
int memberInteger(const QJsonObject &object, const char *name);      // 0 unless a whole number in int32
double memberNumber(const QJsonObject &object, const char *name);    // 0.0 unless a number
int truncatedInteger(const QJsonObject &object, const char *name);   // number truncated toward zero into int32

// Optional sign and digits with surrounding blanks; anything else (a decimal point too) fails.
bool parseBase10(const QString &text, qint64 *result);
