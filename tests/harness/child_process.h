// A program under test, started as a child with stdout and stderr captured
// to one file.
#pragma once

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

class ChildProcess {
public:
    struct Options {
        std::string outputFile;  // appended to; default $STATION_ROOT/records/<program name>.out
        bool pipeStdin = false;  // writeStdin() then feeds the child
    };

    ChildProcess() = default;
    ~ChildProcess();  // stops a running child
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv[0] (a path, or a name looked up on PATH) with the given arguments; throws std::runtime_error.
    void start(const std::vector<std::string> &argv, const Options &options);
    void start(const std::vector<std::string> &argv) { start(argv, Options{}); }
    // SIGTERM, then SIGKILL after the grace time; returns the wait status.
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    bool running();
    // The wait status once the child ended by itself within the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    pid_t pid() const { return pid_; }
    const std::string &outputFile() const { return outputFile_; }
    std::string output() const;
    // The first output line matching the pattern, waiting up to the timeout.
    std::optional<std::string> waitForOutput(const std::regex &pattern, std::chrono::milliseconds timeout) const;
    void writeStdin(const std::string &text);

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    int status_ = 0;
    int stdinFd_ = -1;
    std::string outputFile_;
};

}  // namespace harness
