// Levelled, coloured console lines and daily log files, shared by every program.
#pragma once

#include <syslog.h>

#define LOG_COLOUR_EMERG "\033[41m"
#define LOG_COLOUR_ERR "\033[31m"
#define LOG_COLOUR_WARNING "\033[33m"
#define LOG_COLOUR_NOTICE "\033[36m"
#define LOG_COLOUR_INFO "\033[32m"

// Syslog numbering: a smaller number is more urgent.
using LogLevel = unsigned int;

// Once at start, before any thread runs. A null prefix logs to the console only.
void logInit(const char *pathPrefix, unsigned int daysKept);

// The format carries its own line end.
void logStandard(const char *colour, LogLevel level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// The descriptor of the day file that lines go to now, or -1 (file logging off,
// or no line written yet). Async-signal-safe: a signal handler that cannot call
// logStandard writes its line there with write(2).
int logDayFileDescriptor();
