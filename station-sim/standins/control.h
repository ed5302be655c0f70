// What the stand-in binaries share: their files under $STATION_ROOT and the
// control FIFO through which the run command's `play` script drives them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace standins {

// $STATION_ROOT/records/<name>.jsonl; the directory is created.
std::string recordFile(const std::string &name);
// Creates $STATION_ROOT/control/<name> as a FIFO and hands each line written
// to it, split at blanks (the last field keeps the rest of the line when
// `restFrom` is reached), to the handler. Never returns.
[[noreturn]] void serveControlFifo(const std::string &name, size_t restFrom,
                                   const std::function<void(const std::vector<std::string> &)> &handler);

}  // namespace standins
