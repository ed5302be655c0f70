/*
 * Turns the program's arguments into start settings. parse_command_line first takes out the crash
 * report option with its address, wherever it stands, and hands what remains to parse_simulation,
 * which accepts nothing or the word slave with an address. Both use is_ipv4, so an address is
 * checked before it is stored.
 */
#include "command_line.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "logging.h"
#include "simulation.h"
#include "stop_signals.h"

namespace {
const char kCrashReportOption[] = "--crash-report-address";

bool is_ipv4(const char *text) {
  in_addr address;
  // The length limit keeps the later copy into master_ip_addr_str from being cut short.
  return strlen(text) < sizeof(master_ip_addr_str) && inet_pton(AF_INET, text, &address) == 1;
}

bool parse_simulation(const std::vector<const char *> &args) {
  if (args.empty())
    return true;
  if (args.size() != 2) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Parameter Error:\n");
    return false;
  }
  if (strcmp(args[0], "slave") != 0) {
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Second parameter must be slave :\n");
    return false;
  }
  if (!is_ipv4(args[1])) {
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "Parameter Error:\n");
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "simulation ip addr is no IPv4 address : %.31s\n", args[1]);
    return false;
  }
  simulation_mode = 1;
  inet_pton(AF_INET, args[1], &master_ip_addr);
  snprintf(master_ip_addr_str, sizeof(master_ip_addr_str), "%s", args[1]);
  logStandard(LOG_COLOUR_INFO, LOG_INFO, "simulation ip addr : %s\n", master_ip_addr_str);
  return true;
}
} // namespace

bool parse_command_line(int argc, char *argv[]) {
  // Given the option, its address, slave and the master's address in that order, rest ends up with
  // just the last two. If the option is repeated, the last address wins.
  std::vector<const char *> rest;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], kCrashReportOption) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    if (i + 1 == argc || !is_ipv4(argv[i + 1])) {
      logStandard(LOG_COLOUR_ERR, LOG_ERR, "Parameter Error:\n");
      logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s needs an IPv4 address : %.31s\n", kCrashReportOption,
                  i + 1 == argc ? "" : argv[i + 1]);
      return false;
    }
    crash_report_address = argv[++i];
  }
  return parse_simulation(rest);
}
