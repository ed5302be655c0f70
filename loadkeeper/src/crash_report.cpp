/*
 * Builds log lines, a call-stack file and a short TCP exchange for use while the program is dying
 * from a signal. Text is put together by hand in a fixed SignalText and sent out with write, since
 * the printf family, localtime and the heap are not async-signal-safe. That is also why callers
 * pass in the offset to UTC. civil_time does the date arithmetic for both time formats, and
 * write_all carries the console output.
 */
#include "crash_report.h"

#include <cerrno>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "logging.h"

namespace {
const int kCrashReportWaitMs = 1000;
const int kMaxFrames = 1024;
void *trace_frames[kMaxFrames];

// Days since 1970-01-01 to a civil date.
void civil_from_days(long days, int &year, unsigned &month, unsigned &day) {
  // The shift makes day 0 the first of March of year 0, so a leap day ends its year; an era is 400
  // years or 146097 days. Day 0 of 1970 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp
  // 10. That gives day 1, month 1 and, as January belongs to the next civil year, 369 + 1600 + 1 =
  // 1970.
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

void two_digits(char *out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

bool wait_for(int fd, short events) {
  pollfd waiter = {fd, events, 0};
  // An interrupted poll, a timeout or an error without the wanted event all count as not ready.
  return poll(&waiter, 1, kCrashReportWaitMs) == 1 && (waiter.revents & events) != 0;
}

struct CivilTime {
  int year;
  unsigned month, day, hour, minute, second;
};

CivilTime civil_time(time_t now, long utc_offset) {
  const long long local = static_cast<long long>(now) + utc_offset;
  long days = static_cast<long>(local / 86400);
  long seconds = static_cast<long>(local % 86400);
  // Division rounds towards zero, so times before 1970 need a borrow: local -1 gives day 0 and
  // second -1, which becomes day -1 and second 86399, or 23:59:59.
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  CivilTime civil;
  civil_from_days(days, civil.year, civil.month, civil.day);
  civil.hour = static_cast<unsigned>(seconds / 3600);
  civil.minute = static_cast<unsigned>(seconds / 60 % 60);
  civil.second = static_cast<unsigned>(seconds % 60);
  return civil;
}

// hh:mm:ss at out.
void clock_text(const CivilTime &civil, char time_separator, char *out) {
  two_digits(out, civil.hour);
  out[2] = time_separator;
  two_digits(out + 3, civil.minute);
  out[5] = time_separator;
  two_digits(out + 6, civil.second);
}
} // namespace

// Bytes beyond the 1200 are dropped silently, and no terminating zero is added; length alone marks
// the end.
void SignalText::add(const char *piece, size_t count) {
  for (size_t i = 0; i < count && length < sizeof(text); ++i)
    text[length++] = piece[i];
}

void SignalText::add(const char *piece) {
  size_t count = 0;
  while (piece[count] != '\0')
    ++count;
  add(piece, count);
}

void SignalText::addNumber(unsigned long long number) {
  char digits[24];
  size_t count = 0;
  // Digits come out lowest first: 305 is stored as 5, 0, 3 and added in reverse. The do loop makes
  // 0 print as one digit.
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0)
    add(&digits[--count], 1);
}

void write_all(int fd, const SignalText &text) {
  size_t written = 0;
  while (written < text.length) {
    const ssize_t count = write(fd, text.text + written, text.length - written);
    if (count <= 0 && errno != EINTR)
      return;
    if (count > 0)
      written += static_cast<size_t>(count);
  }
}

void signal_console(const char *colour, const char *line) {
  SignalText text = {};
  text.add(colour);
  text.add(line);
  text.add("\033[0m");
  write_all(STDOUT_FILENO, text);
}

void format_local_time(time_t now, long utc_offset, char separator, char time_separator, char *out) {
  const CivilTime civil = civil_time(now, utc_offset);
  const unsigned y = static_cast<unsigned>(civil.year) % 10000;
  two_digits(out, y / 100);
  two_digits(out + 2, y % 100);
  out[4] = '-';
  two_digits(out + 5, civil.month);
  out[7] = '-';
  two_digits(out + 8, civil.day);
  out[10] = separator;
  clock_text(civil, time_separator, out + 11);
  out[19] = '\0';
}

void format_log_time(time_t now, long utc_offset, char *out) {
  const CivilTime civil = civil_time(now, utc_offset);
  const unsigned y = static_cast<unsigned>(civil.year) % 10000;
  two_digits(out, civil.day);
  out[2] = '.';
  two_digits(out + 3, civil.month);
  out[5] = '.';
  two_digits(out + 6, y / 100);
  two_digits(out + 8, y % 100);
  out[10] = '-';
  clock_text(civil, ':', out + 11);
  out[19] = '\0';
}

SignalText log_line_text(const char *stamp, const char *colour, const char *level, const char *line) {
  SignalText text = {};
  text.add(stamp);
  text.add(" [");
  if (colour != nullptr) text.add(colour);
  text.add(level);
  if (colour != nullptr) text.add("\033[0m");
  text.add("] ");
  text.add(line);
  return text;
}

void make_printable(char *text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Line breaks and escape bytes are replaced too, so an answer stays on one line and cannot
    // change the console's colours; bytes from 0x80 up are kept.
    if (c < 0x20 || c == 0x7f)
      text[i] = '.';
  }
}

void print_trace(const char *folder, long utc_offset) {
  char stamp[20];
  format_local_time(time(nullptr), utc_offset, '_', '-', stamp);
  SignalText path = {};
  path.add(folder);
  path.add("/");
  path.add(stamp);
  path.add("_ErrLog.txt");
  // Adds the zero byte that open needs, as SignalText does not terminate its text.
  path.add("", 1);
  const int fd = open(path.text, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    return;
  const int frames = backtrace(trace_frames, kMaxFrames);
  backtrace_symbols_fd(trace_frames, frames, fd);
  close(fd);
}

void tcp_msg(const sockaddr_in *endpoint) {
  if (endpoint == nullptr) {
    signal_console(LOG_COLOUR_ERR, "\nInvalid address/ Address not supported \n");
    return;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    signal_console(LOG_COLOUR_ERR, "\n Socket creation error \n");
    return;
  }
  // The socket does not block, so connect normally reports EINPROGRESS and the wait is limited to
  // a second. A refused connection also makes the socket writable, so SO_ERROR has to tell success
  // from failure.
  const bool connected =
      (connect(fd, reinterpret_cast<const sockaddr *>(endpoint), sizeof(*endpoint)) == 0 || errno == EINPROGRESS) &&
      wait_for(fd, POLLOUT) && [fd] {
        int error = 0;
        socklen_t size = sizeof(error);
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
      }();
  if (!connected) {
    signal_console(LOG_COLOUR_ERR, "\nConnection Failed \n");
    close(fd);
    return;
  }
  static const char kHello[] = "Hello from client";
  // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE.
  if (send(fd, kHello, sizeof(kHello) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kHello) - 1))
    signal_console(LOG_COLOUR_INFO, "Hello message sent\n");
  char answer[1024];
  ssize_t count = 0;
  if (wait_for(fd, POLLIN))
    count = recv(fd, answer, sizeof(answer) - 1, 0);
  close(fd);
  if (count <= 0)
    return;
  make_printable(answer, static_cast<size_t>(count));
  SignalText text = {};
  text.add(LOG_COLOUR_INFO);
  text.add(answer, static_cast<size_t>(count));
  text.add("\n\033[0m");
  write_all(STDOUT_FILENO, text);
}
