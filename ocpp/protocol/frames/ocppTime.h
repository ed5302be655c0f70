// OCPP timestamps from the station's local clock, received timestamps cut
// into fields, the clock set from the central system's time, and message ids.
// timeLock guards the timestamp text and the split fields.
#pragma once

#include <cstddef>
#include <ctime>

enum { TIMESTAMP_TEXT = 32 };

// Rewrites the timestamp text from the local clock ("%d-%02d-%02dT%02d:%02d:%02dZ").
void updateTimestamp();
// updateTimestamp, then copies the text into dest; returns dest.
char *copyCurrentTimestamp(char *dest, size_t destSize);

// Used, with the two conversions below, by the reservation expiry. Copies
// year, month, day, hour, minute and second of YYYY-MM-DDTHH:MM:SS (anything
// after the seconds ignored) into the split fields.
void splitTimestamp(const char *text);
// The split fields taken as local time.
time_t splitTimestampToEpoch();
time_t currentEpochTime();
// The text's fields taken as local time.
time_t timestampToEpoch(const char *text);

// Reads an OCPP date-time: YYYY-MM-DDTHH:MM:SS, an optional fraction and an
// optional Z or +hh:mm / -hh:mm offset (none: UTC). 0 and the instant in
// epoch seconds, or -1 when the text is not such a time or a field is out of range.
int parseOcppDateTime(const char *text, time_t *epoch);

// Sets the station clock to the received time: network time off, then
// "timedatectl set-time" with the local time of that instant. 1 when both
// commands succeeded; 0 when the text is not a valid time (the clock and
// network time are left alone) or a command failed.
int setSystemTimeFromText(const char *text);

// Writes a fresh random (version 4) UUID, lower-case and hyphenated, into
// the 64-byte slot; returns the slot.
char *generateMessageUuid(char *slot);

// Recomputes the Power.Offered text of the meter readings (230 V times the
// phase count times the offered current) and returns the power in W.
long powerOfferedText();
