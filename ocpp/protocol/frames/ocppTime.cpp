/*
 * Converts between time texts, date fields and epoch seconds, sets the system clock, and also
 * makes message ids and the offered power text. Two routes lead from text to epoch: the split
 * functions cut at fixed columns and read the fields as local time, while parseOcppDateTime checks
 * each part and works in UTC. The timestamp text and split fields are shared, so the public
 * functions take timeLock once and the helpers ending in Locked rely on it being held.
 * splitTimestampToEpoch converts what the last split left, so a split has to come first.
 */
#include "frames/ocppTime.h"

#include <uuid/uuid.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "logging.h"
#include "records/records.h"
#include "station/seams.h"

namespace {

std::mutex timeLock;  // guards timestampText and splitFields
char timestampText[64];  // room for any int fields; the OCPP text is at most 31 characters

struct SplitFields {
    // Each array has one byte more than its digits, for the terminator.
    char year[5], month[3], day[3], hour[3], minute[3], second[3];
};
SplitFields splitFields;

// Copies at most fieldSize - 1 characters and terminates the field. An offset past the end of the
// text gives an empty field, which atoi later reads as 0.
void copyField(char *field, size_t fieldSize, const char *text, size_t textLength, size_t offset)
{
    size_t count = 0;
    while (count + 1 < fieldSize && offset + count < textLength) {
        field[count] = text[offset + count];
        count++;
    }
    field[count] = '\0';
}

void updateTimestampLocked()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    snprintf(timestampText, sizeof timestampText, "%d-%02d-%02dT%02d:%02d:%02dZ", local.tm_year + 1900,
             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

void splitTimestampLocked(const char *text)
{
    // Date and time to the second take 19 characters; anything behind them is ignored. In
    // 2024-05-06T07:08:09 the month starts at 5, the day at 8, the hour at 11, the minute at 14
    // and the second at 17.
    size_t length = strnlen(text, 19);
    copyField(splitFields.year, sizeof splitFields.year, text, length, 0);
    copyField(splitFields.month, sizeof splitFields.month, text, length, 5);
    copyField(splitFields.day, sizeof splitFields.day, text, length, 8);
    copyField(splitFields.hour, sizeof splitFields.hour, text, length, 11);
    copyField(splitFields.minute, sizeof splitFields.minute, text, length, 14);
    copyField(splitFields.second, sizeof splitFields.second, text, length, 17);
}

time_t splitFieldsToEpochLocked()
{
    struct tm local = {};
    local.tm_sec = atoi(splitFields.second);
    local.tm_min = atoi(splitFields.minute);
    local.tm_hour = atoi(splitFields.hour);
    local.tm_mday = atoi(splitFields.day);
    local.tm_mon = atoi(splitFields.month) - 1;
    local.tm_year = atoi(splitFields.year) - 1900;
    // Lets mktime decide whether daylight saving time applies; 0 would put summer times an hour
    // off in zones that have it.
    local.tm_isdst = -1;
    return mktime(&local);
}

// Reads exactly count digits at *at; -1 when one is missing.
int readDigits(const char *&at, int count)
{
    // at is the caller's own pointer and stops at the first character that is not a digit. The
    // terminator is not one either, so a short text is not overrun.
    int value = 0;
    for (int i = 0; i < count; i++, at++) {
        if (!isdigit(static_cast<unsigned char>(*at)))
            return -1;
        value = value * 10 + (*at - '0');
    }
    return value;
}

// Moves on only after a match, so the caller can try another character at the same place, as with
// T and t.
bool expect(const char *&at, char wanted)
{
    if (*at != wanted)
        return false;
    at++;
    return true;
}

// month must be 1 to 12, because it indexes the table. 2000 and 2024 are leap years, 1900 is not.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int runClockCommand(const char *const argv[])
{
    int status = runCommand(argv);
    if (status != 0)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s %s failed with status %d\n", argv[0], argv[1], status);
    return status;
}

}  // namespace

void updateTimestamp()
{
    std::lock_guard<std::mutex> hold(timeLock);
    updateTimestampLocked();
}

char *copyCurrentTimestamp(char *dest, size_t destSize)
{
    std::lock_guard<std::mutex> hold(timeLock);
    updateTimestampLocked();
    snprintf(dest, destSize, "%s", timestampText);
    return dest;
}

void splitTimestamp(const char *text)
{
    std::lock_guard<std::mutex> hold(timeLock);
    splitTimestampLocked(text ? text : "");
}

time_t splitTimestampToEpoch()
{
    std::lock_guard<std::mutex> hold(timeLock);
    return splitFieldsToEpochLocked();
}

// Goes through the shared text and fields, so it overwrites what an earlier splitTimestamp left
// there.
time_t currentEpochTime()
{
    std::lock_guard<std::mutex> hold(timeLock);
    updateTimestampLocked();
    splitTimestampLocked(timestampText);
    return splitFieldsToEpochLocked();
}

// Replaces the split fields too, so a later splitTimestampToEpoch works on this text.
time_t timestampToEpoch(const char *text)
{
    std::lock_guard<std::mutex> hold(timeLock);
    updateTimestampLocked();
    splitTimestampLocked(text ? text : "");
    return splitFieldsToEpochLocked();
}

int parseOcppDateTime(const char *text, time_t *epoch)
{
    if (!text)
        return -1;
    const char *at = text;
    struct tm utc = {};
    int year = readDigits(at, 4);
    // From here each step runs only while ok holds, so at stands at the right place and the month
    // is in range before daysInMonth uses it.
    bool ok = year >= 1970 && expect(at, '-');
    int month = ok ? readDigits(at, 2) : -1;
    ok = ok && month >= 1 && month <= 12 && expect(at, '-');
    int day = ok ? readDigits(at, 2) : -1;
    ok = ok && day >= 1 && day <= daysInMonth(year, month) && (expect(at, 'T') || expect(at, 't'));
    int hour = ok ? readDigits(at, 2) : -1;
    ok = ok && hour >= 0 && hour <= 23 && expect(at, ':');
    int minute = ok ? readDigits(at, 2) : -1;
    ok = ok && minute >= 0 && minute <= 59 && expect(at, ':');
    int second = ok ? readDigits(at, 2) : -1;
    ok = ok && second >= 0 && second <= 60;
    if (!ok)
        return -1;
    // A fraction needs at least one digit; its digits are skipped, as the result counts whole
    // seconds.
    if (expect(at, '.')) {
        if (!isdigit(static_cast<unsigned char>(*at)))
            return -1;
        while (isdigit(static_cast<unsigned char>(*at)))
            at++;
    }
    // Stays 0 for Z and for a text without a zone, so both are read as UTC.
    long offsetSeconds = 0;
    if (*at == '+' || *at == '-') {
        int sign = *at++ == '-' ? -1 : 1;
        int offsetHours = readDigits(at, 2);
        bool colon = expect(at, ':');
        int offsetMinutes = colon ? readDigits(at, 2) : -1;
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return -1;
        // The offset tells how far the written time is ahead of UTC and is subtracted at the end:
        // 12:00:00+02:00 gives 7200 and so 10:00:00 UTC.
        offsetSeconds = sign * (offsetHours * 3600L + offsetMinutes * 60L);
    } else if (*at == 'Z' || *at == 'z') {
        at++;
    }
    if (*at != '\0')
        return -1;

    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    // A leap second is folded into the one before it; timegm would carry 60 into the next minute.
    utc.tm_sec = second == 60 ? 59 : second;
    time_t instant = timegm(&utc);
    if (instant == static_cast<time_t>(-1))
        return -1;  // beyond what time_t holds (a 32-bit board after 2038)
    *epoch = instant - offsetSeconds;
    return 0;
}

// Returns 1 when the clock was set and 0 when not, the reverse of parseOcppDateTime.
int setSystemTimeFromText(const char *text)
{
    time_t instant;
    if (parseOcppDateTime(text, &instant) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Not a valid currentTime, clock left alone: \"%.40s\"\n",
                    text ? text : "");
        return 0;
    }
    // timedatectl takes its time in the local zone, so the UTC instant is converted first.
    struct tm local;
    localtime_r(&instant, &local);
    char localTime[64];
    snprintf(localTime, sizeof localTime, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    printf("command : timedatectl set-time '%s' \n", localTime);
    // No shell: the time travels as one argument.
    static const char *const ntpOff[] = {"timedatectl", "set-ntp", "0", nullptr};
    const char *const setTime[] = {"timedatectl", "set-time", localTime, nullptr};
    // Time synchronization has to be off first, since timedatectl refuses set-time while it is
    // active. If switching it off fails, the second command is not run.
    if (runClockCommand(ntpOff) != 0 || runClockCommand(setTime) != 0)
        return 0;
    fprintf(stderr, "Time has been configured.\n");
    return 1;
}

// slot must have 64 bytes, all of which are cleared; the id fills 36 of them.
char *generateMessageUuid(char *slot)
{
    memset(slot, 0, 64);
    uuid_t uuid;
    uuid_generate_random(uuid);
    uuid_unparse_lower(uuid, slot);
    printf("%s\n", slot);
    return slot;
}

// Takes stateLock, so the caller must not hold it.
long powerOfferedText()
{
    std::lock_guard<std::mutex> hold(stateLock);
    // A limit of -1 means that none is set, and maximumCurrent is used.
    long current = connectorState.charging_profile_current_limit != -1 ? connectorState.charging_profile_current_limit
                                                                       : connectorState.maximumCurrent;
    // Three phases at 16 give 230 * 3 * 16 = 11040. The long factor comes first, so the whole
    // product is computed as long.
    long power = 230L * connectorState.numberOfPhases * current;
    snprintf(meterReadings.powerOfferedText, sizeof meterReadings.powerOfferedText, "%ld", power);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "power_off: %ld\n", power);
    return power;
}
