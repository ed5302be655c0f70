/*
 * Sends shell commands through a replaceable runner, kept in an atomic pointer so that it can be
 * swapped while other threads run commands.
 */
#include "stationCommand.h"

#include <atomic>
#include <cstdlib>

static int runWithShell(const char *command)
{
    return system(command);
}

static std::atomic<StationCommandRunner> currentRunner{runWithShell};

int runStationCommand(const char *command)
{
    return currentRunner.load()(command);
}

void setStationCommandRunner(StationCommandRunner runner)
{
    // Null restores the shell runner, so the stored pointer is always callable.
    currentRunner = runner ? runner : runWithShell;
}
