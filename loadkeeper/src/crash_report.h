#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <netinet/in.h>

// Pieces of the fatal-signal path; all of them async-signal-safe once prepared.

// Local time from a fixed offset to UTC, as "YYYY-MM-DD hh:mm:ss" (19 characters
// and a zero), the date and the time joined by separator, the time fields by time_separator.
void format_local_time(time_t now, long utc_offset, char separator, char time_separator, char *out);
// The same time as the logger stamps its lines, "DD.MM.YYYY-hh:mm:ss" and a zero.
void format_log_time(time_t now, long utc_offset, char *out);

// A small append-only text buffer.
struct SignalText {
  char text[1200];
  size_t length;
  void add(const char *piece);
  void add(const char *piece, size_t count);
  void addNumber(unsigned long long number);
};

// Writes the text to the descriptor, ignoring failures.
void write_all(int fd, const SignalText &text);
// One line as the logger writes it: with the level in colour for the console,
// without colour (null) for the day file.
SignalText log_line_text(const char *stamp, const char *colour, const char *level, const char *line);
// One coloured line on the console.
void signal_console(const char *colour, const char *line);

// Writes the call stack, one frame per line, to folder/<time>_ErrLog.txt.
void print_trace(const char *folder, long utc_offset);
// Sends "Hello from client" to the endpoint and logs the answer on the console.
void tcp_msg(const sockaddr_in *endpoint);
// Control bytes in an answer become '.'.
void make_printable(char *text, size_t length);
