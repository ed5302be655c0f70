#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The names that may build a resource path; anything else loads nothing.
bool isKnownTheme(const QString &theme);
bool isKnownLanguage(const QString &code);
const QStringList &translatedLanguages();

// The customer logo, or a null image when the file is missing, unreadable or far too large.
QImage readLogo(const QString &path);
