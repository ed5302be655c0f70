/*
 * Formats power, energy and durations for display. The current time is a parameter, not read here,
 * so a caller can use one instant for several texts. A reservation goes from seconds left to whole
 * minutes to text.
 */
#include "textformat.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "enum.h"

QString formatText(const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return QString::fromUtf8(buffer);
}

static QString hourPart(qint64 minutes, const QString &hourUnit)
{
    // The trailing space separates the minutes: 125 gives "2h " here and "2h 5min" in minutesText.
    return minutes > 59 ? formatText("%lld%s ", static_cast<long long>(minutes / 60), qUtf8Printable(hourUnit)) : QString();
}

QString minutesText(qint64 minutes, const QString &hourUnit, const QString &minuteUnit)
{
    return formatText("%s%lld%s", qUtf8Printable(hourPart(minutes, hourUnit)), static_cast<long long>(minutes % 60),
                      qUtf8Printable(minuteUnit));
}

QString reservationMinutesText(qint64 minutes, const QString &hourUnit, const QString &minuteUnit)
{
    const QString hours = hourPart(minutes, hourUnit);
    if (minutes % 60 == 0)
        return hours;
    return formatText("%s%lld%s", qUtf8Printable(hours), static_cast<long long>(minutes % 60), qUtf8Printable(minuteUnit));
}

QString powerText(double watts)
{
    return formatText("%.1lf kW", watts / 1000.0);
}

QString energyText(double chargedWh)
{
    // The comparison also turns NaN into 0.
    return formatText("%.1lf kWh", (chargedWh > 0 ? chargedWh : 0.0) / 1000.0);
}

qint64 chargeDurationMinutes(int sessionStatus, qint64 startTime, qint64 nowMs)
{
    if (sessionStatus == value(Enum::ChargeSessionStatus::Stopped) || startTime == 0)
        return 0;
    // Adding 500 ms rounds to the nearest second before cutting to minutes: 59500 ms gives 60000 /
    // 60000 = 1, 59499 ms gives 0.
    return (nowMs - startTime * 1000 + 500) / 60000;
}

qint64 finishMinutes(int sessionStatus, qint64 startTime, qint64 finishTime, qint64 nowSeconds)
{
    if (startTime == 0)
        return 0;
    const qint64 end = sessionStatus == value(Enum::ChargeSessionStatus::Stopped) ? finishTime : nowSeconds;
    return (end - startTime) / 60;
}

double reservationSecondsLeft(const QString &expiryDate, qint64 nowSeconds)
{
    // Zeroed because strptime sets only fields it parses, while mktime reads others too.
    std::tm expiry{};
    // Only the date and time count: a fraction or zone that follows is ignored.
    if (!strptime(expiryDate.toUtf8().constData(), "%Y-%m-%dT%H:%M:%S", &expiry))
        return 0;
    expiry.tm_isdst = -1;  // let the local zone rules decide summer time
    const std::time_t expiryTime = std::mktime(&expiry);
    if (expiryTime == static_cast<std::time_t>(-1))
        return 0;
    return std::difftime(expiryTime, static_cast<std::time_t>(nowSeconds));
}

qint64 reservationMinutesLeft(double secondsLeft)
{
    // 61 s gives 2 minutes and 60 s gives 1; -90 s gives -1, which becomes 0.
    const double minutes = std::ceil(secondsLeft / 60.0);
    return minutes > 0 ? static_cast<qint64>(minutes) : 0;
}
