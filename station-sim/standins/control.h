// What the stand-in binaries share: their files under $STATION_ROOT and the
// control FIFO through which the run command's `play` script drives them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standins {

// $STATION_ROOT/records/<name>.jsonl; the directory is created.
std::string recordFile(const std::string &name);
// The line split at blanks into at most maxWords words; the last keeps the rest of the line.
std::vector<std::string> splitCommand(const std::string &line, size_t maxWords = SIZE_MAX);
// Creates $STATION_ROOT/control/<name> as a FIFO and hands each non-empty line
// written to it to the handler, printing it and any error. Never returns.
[[noreturn]] void serveControlFifo(const std::string &name, const std::function<void(const std::string &)> &handler);

}  // namespace standins
