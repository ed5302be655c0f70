#include "control.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace standins {

namespace {

// Creates only the last directory level. One that already exists is accepted, and an empty
// variable counts as unset.
std::string stationDirectory(const char *sub)
{
    const char *root = std::getenv("STATION_ROOT");
    if (!root || !*root)
        throw std::runtime_error("STATION_ROOT is not set: run inside station-sim/sandbox");
    std::string dir = std::string(root) + "/" + sub;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("mkdir " + dir + ": " + std::strerror(errno));
    return dir;
}

}  // namespace

// Reads maxWords - 1 single words, then takes the remainder as one. With a limit of 3, "send a b
// c" gives "send", "a" and "b  c". Without a limit the loop consumes everything and the remainder
// is empty.
std::vector<std::string> splitCommand(const std::string &line, size_t maxWords)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (words.size() + 1 < maxWords && in >> word)
        words.push_back(word);
    std::string rest;
    std::getline(in >> std::ws, rest);
    // Also removes the newline that getline leaves on a command. The cast is needed because
    // isspace is undefined for negative char values.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.pop_back();
    if (!rest.empty())
        words.push_back(rest);
    return words;
}

std::string recordFile(const std::string &name) { return stationDirectory("records") + "/" + name + ".jsonl"; }

void serveControlFifo(const std::string &name, const std::function<void(const std::string &)> &handler)
{
    std::string path = stationDirectory("control") + "/" + name;
    // A pipe left from an earlier run is used again.
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST)
        throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
    // Opened for writing too, so the FIFO never reports end of file between writers.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("open " + path + ": " + std::strerror(errno));
    std::FILE *in = fdopen(fd, "r");
    std::printf("%s: commands on %s\n", name.c_str(), path.c_str());
    std::fflush(stdout);
    // getline allocates this buffer, enlarges it when needed and reuses it for the next line.
    char *line = nullptr;
    size_t capacity = 0;
    for (;;) {
        ssize_t length = getline(&line, &capacity, in);
        if (length < 0) {
            // The stream's end and error flags persist until cleared, so without this later reads
            // could keep failing.
            clearerr(in);
            continue;
        }
        std::string command(line, static_cast<size_t>(length));
        // Handlers may therefore rely on at least one word being present.
        if (splitCommand(command).empty())
            continue;
        // The line normally still ends in its own newline, so the format adds none. Flushing makes
        // it appear at once even when the output goes to a pipe or file.
        std::printf("%s: command: %s", name.c_str(), line);
        std::fflush(stdout);
        try {
            handler(command);
        } catch (const std::exception &error) {
            std::printf("%s: command failed: %s\n", name.c_str(), error.what());
            std::fflush(stdout);
        }
    }
}

}  // namespace standins
