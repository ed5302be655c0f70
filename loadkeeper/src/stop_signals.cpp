/*
 * Ends the program in one of two ways. SIGTERM is blocked everywhere and collected by a waiting
 * thread, which can use the normal logger and alarm call. SIGSEGV and SIGABRT interrupt whatever
 * code is running, so their path works from values prepared at start: it logs, writes a trace,
 * sends the crash report, posts the alarm, pauses and exits with 1. install_stop_handlers must
 * therefore run before either path can work.
 */
#include "stop_signals.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <sys/msg.h>
#include <thread>
#include <unistd.h>

#include "bus_messages.h"
#include "crash_report.h"
#include "logging.h"
#include "proc_queue.h"
#include "station_config.h"

std::string crash_report_address = "127.0.0.1";
std::string crash_trace_folder = "/var/lib/holmak";

namespace {
const int kLbClientQueueKey = 2239;
const int kAlarmDelayMs = 1000;

// Prepared at start, so that the fatal handlers need no allocation or lock.
long utc_offset = 0;
char trace_folder[256] = "";
sockaddr_in crash_endpoint = {};
bool crash_endpoint_valid = false;
int alarm_queue_id = -1;

void post_stop_alarm_now() {
  char stamp[20];
  format_local_time(time(nullptr), utc_offset, ' ', ':', stamp);
  DlmQueueMessage message;
  std::memset(&message, 0, sizeof(message));
  message.mtype = 1;
  message.mtext[kProcIdOffset] = 4;
  const DlmAlarmInfo alarm = make_alarm(device_status, dlbmStop, 0, stamp);
  std::memcpy(message.mtext + kProcPayloadOffset, &alarm, sizeof(alarm));
  // IPC_NOWAIT keeps a full queue from blocking the stop; the alarm is then dropped.
  if (alarm_queue_id >= 0)
    msgsnd(alarm_queue_id, &message, kProcMessageSize, IPC_NOWAIT);
}

// The EMERG line on the console and in the day file, as the logger writes them.
void log_fatal_line(const char *line) {
  char stamp[20];
  format_log_time(time(nullptr), utc_offset, stamp);
  write_all(STDOUT_FILENO, log_line_text(stamp, LOG_COLOUR_EMERG, "EMERG", line));
  const int day_file = logDayFileDescriptor();
  if (day_file >= 0)
    write_all(day_file, log_line_text(stamp, nullptr, "EMERG", line));
}

[[noreturn]] void fatal_stop(const char *line) {
  log_fatal_line(line);
  print_trace(trace_folder, utc_offset);
  tcp_msg(crash_endpoint_valid ? &crash_endpoint : nullptr);
  post_stop_alarm_now();
  const timespec pause = {kAlarmDelayMs / 1000, 0};
  nanosleep(&pause, nullptr);
  // Skips exit handlers and static destructors, which could wait on locks held by the interrupted
  // code.
  _exit(1);
}

void sigterm_thread(sigset_t set) {
  int signal_number = 0;
  // sigwait returns nonzero on an error, so the loop goes on until a signal was really taken.
  while (sigwait(&set, &signal_number) != 0) {
  }
  stop_sighandler();
}
} // namespace

void bt_sighandler(int) { fatal_stop("sw error stop\n"); }

void abort_sighandler(int) { fatal_stop("abort stop\n"); }

void stop_sighandler() {
  logStandard(LOG_COLOUR_EMERG, LOG_EMERG, "manuel stop\n");
  dlm_slave_alarm_info(device_status, dlbmStop, 1, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(kAlarmDelayMs));
  // _exit does not flush stdio, so buffered output would be lost without this.
  fflush(nullptr);
  _exit(1);
}

void install_stop_handlers() {
  const time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  utc_offset = local.tm_gmtoff;
  std::snprintf(trace_folder, sizeof(trace_folder), "%s", crash_trace_folder.c_str());
  crash_endpoint.sin_family = AF_INET;
  crash_endpoint.sin_port = htons(8080);
  // Accepts a numeric IPv4 address only; with a host name the flag stays false and tcp_msg gets a
  // null endpoint.
  crash_endpoint_valid = inet_pton(AF_INET, crash_report_address.c_str(), &crash_endpoint.sin_addr) == 1;
  alarm_queue_id = open_proc_queue(kLbClientQueueKey);
  // The first backtrace loads what it needs; later ones allocate nothing.
  void *frame[1];
  backtrace(frame, 1);

  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, SIGTERM);
  // New threads inherit this mask. A thread started earlier would still have SIGTERM open, and its
  // default action would end the process without the alarm.
  pthread_sigmask(SIG_BLOCK, &stop_set, nullptr);
  std::thread(sigterm_thread, stop_set).detach();

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  sigemptyset(&action.sa_mask);
  // Restores the default action on entry, so a repeat of the same signal ends the process instead
  // of entering the handler again.
  action.sa_flags = SA_RESETHAND;
  action.sa_handler = bt_sighandler;
  sigaction(SIGSEGV, &action, nullptr);
  action.sa_handler = abort_sighandler;
  sigaction(SIGABRT, &action, nullptr);
}
