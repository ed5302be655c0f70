/*
 * Puts sleeping, a steady clock and command execution behind plain function pointers that start
 * out at the real implementations. The pointers are not atomic, so replace them before other
 * threads call through them.
 */
#include "station/seams.h"

#include "logging.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

static void sleepWholeSeconds(unsigned int seconds)
{
    sleep(seconds);
}

static long steadySeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void (*sleepSeconds)(unsigned int seconds) = sleepWholeSeconds;
long (*monotonicSeconds)() = steadySeconds;
int (*runCommand)(const char *const argv[]) = runProcess;

int runProcess(const char *const argv[])
{
    pid_t child = fork();
    if (child < 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot start %s: %s\n", argv[0], strerror(errno));
        return -1;
    }
    if (child == 0) {
        // Returns only on failure. _exit then ends the child without flushing stdio buffers copied
        // from the parent, which would print their content twice.
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child unreaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            logStandard(LOG_COLOUR_ERR, LOG_ERR, "cannot wait for %s: %s\n", argv[0], strerror(errno));
            return -1;
        }
    }
    // 127 marks a failed exec, so a command that itself exits with 127 also gives -1, as does one
    // killed by a signal.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s did not run to its end (status %d)\n", argv[0], status);
        return -1;
    }
    return WEXITSTATUS(status);
}
