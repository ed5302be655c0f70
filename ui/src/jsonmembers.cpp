#include "jsonmembers.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

QString memberText(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

int memberInteger(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(number);
}

double memberNumber(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isDouble() ? value.toDouble() : 0.0;
}

int truncatedInteger(const QJsonObject &object, const char *name)
{
    const double number = std::trunc(memberNumber(object, name));
    // Out of range would be undefined in the cast; such a time or energy is no value at all.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(number);
}

bool parseBase10(const QString &text, qint64 *result)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        *result = number;
    return ok;
}
