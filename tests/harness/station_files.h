// Files of the station sandbox that tests read: records, day logs, and the
// paths of our sources and binaries.
#pragma once

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace harness {

// $STATION_ROOT (set by station-sim/sandbox); throws when it is not set.
std::string stationRoot();
std::string recordsDirectory();  // $STATION_ROOT/records
// Lines of $STATION_ROOT/records/commands.log (systemctl, timedatectl, ipsec calls).
std::vector<std::string> commandsLog();

// Today's day log of a program: "/var/log/ui" -> /var/log/ui-DD-MM-YYYY.log.
std::string todayLogFile(const std::string &prefix);

std::string readFile(const std::string &path);  // empty when missing
std::vector<std::string> readLines(const std::string &path);
// The first whole line of the file (it may not exist yet) that matches, waiting up to the timeout.
std::optional<std::string> waitForLine(const std::string &path, const std::regex &pattern,
                                       std::chrono::milliseconds timeout);

std::string sourcePath(const std::string &relative);  // in the source tree
std::string binaryPath(const std::string &relative);  // in the build tree

}  // namespace harness
