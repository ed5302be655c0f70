#pragma once

// loadkeeper [--crash-report-address ADDRESS] [slave MASTER-ADDRESS]
// The option may stand anywhere and sets crash_report_address; the rest is
// none (normal start) or "slave" and the master's IPv4 address (simulation
// mode). False after an argument error (logged).
bool parse_command_line(int argc, char *argv[]);
