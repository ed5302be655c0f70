#pragma once

#include <string>
#include <vector>

// Runs an outside command without a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual void run(const std::vector<std::string> &arguments) = 0;
};

// fork and execvp, then waits for the command to end; its result is not used.
class ForkExecRunner : public ProcessRunner {
public:
    void run(const std::vector<std::string> &arguments) override;
};
