#pragma once

#include <QString>
#include <QtGlobal>

// printf into a 256-byte buffer: a longer result is cut at 255 bytes.
QString formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "2h 5min", "45min"; hour and minute units come translated from the caller.
QString minutesText(qint64 minutes, const QString &hourUnit, const QString &minuteUnit);
// As minutesText, but whole hours show no minutes ("2h ") and 0 shows nothing.
QString reservationMinutesText(qint64 minutes, const QString &hourUnit, const QString &minuteUnit);

QString powerText(double watts);
// Charged energy in kWh; a meter that went backwards shows 0.
QString energyText(double chargedWh);

// Minutes the running session has lasted; 0 when stopped or its start time is not known.
qint64 chargeDurationMinutes(int sessionStatus, qint64 startTime, qint64 nowMs);
// Minutes of the finished session: to finishTime when stopped, else to now; 0 without a start time.
qint64 finishMinutes(int sessionStatus, qint64 startTime, qint64 finishTime, qint64 nowSeconds);

// Seconds from now to a reservation expiry "%Y-%m-%dT%H:%M:%S..." taken as local time;
// negative after the expiry, 0 when the text is no such date.
double reservationSecondsLeft(const QString &expiryDate, qint64 nowSeconds);
// Whole minutes left, rounded up, never below 0.
qint64 reservationMinutesLeft(double secondsLeft);
