#pragma once
#include <string>

// How the program ends: SIGTERM (manual stop), SIGSEGV and SIGABRT (software
// error) are logged, an alarm goes to the slave side and the program exits 1.

// Crash report endpoint, TCP port 8080 at this address (--crash-report-address).
extern std::string crash_report_address; // "127.0.0.1"
extern std::string crash_trace_folder;   // "/var/lib/holmak"

// Call from main before any other thread starts: SIGTERM is then taken by a
// thread of its own, the fatal signals by async-signal-safe handlers.
void install_stop_handlers();

void bt_sighandler(int signal_number);
void abort_sighandler(int signal_number);
void stop_sighandler();
