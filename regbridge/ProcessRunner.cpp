/*
 * Runs a command in a child process and blocks the caller until it ends.
 */
#include "ProcessRunner.h"

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "logging.h"

void ForkExecRunner::run(const std::vector<std::string> &arguments)
{
    if (arguments.empty())
        return;
    // Built before fork: the child may only call async-signal-safe functions.
    std::vector<char *> argv;
    // These pointers borrow from arguments, which outlives their use here.
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "could not start %s: %s\n", argv[0], strerror(errno));
        return;
    }
    if (child == 0) {
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // A signal can interrupt the wait; retrying keeps the child from staying a zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}
