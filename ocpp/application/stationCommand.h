// Shell commands of fixed text (service restarts). Tests put in a recorder
// so that no real service manager is ever called from a unit test.
#pragma once

using StationCommandRunner = int (*)(const char *command);

// Runs the command through the current runner; returns its exit status.
int runStationCommand(const char *command);
void setStationCommandRunner(StationCommandRunner runner);
