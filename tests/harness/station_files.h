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
// $STATION_ROOT/records/commands.log: one line per systemctl, timedatectl or ipsec call.
std::string commandsLogFile();
std::vector<std::string> commandsLog();

// Today's day log of a program: "/var/log/ui" -> /var/log/ui-DD-MM-YYYY.log.
std::string todayLogFile(const std::string &prefix);

std::string readFile(const std::string &path);  // empty when missing
std::vector<std::string> readLines(const std::string &path);  // whole lines only
size_t lineCount(const std::string &path);  // whole lines so far
// The first whole line at index >= fromLine of the file (it may not exist yet)
// that matches, waiting up to the timeout. Pass lineCount() to see only later lines.
std::optional<std::string> waitForLine(const std::string &path, const std::regex &pattern,
                                       std::chrono::milliseconds timeout, size_t fromLine = 0);

std::string sourcePath(const std::string &relative);  // in the source tree
std::string binaryPath(const std::string &relative);  // in the build tree

}  // namespace harness
