// What tests must control: waiting, and the commands the program runs.
// Production uses the real ones; a test assigns its own before it runs the code.
#pragma once

// Sleeps for whole seconds.
extern void (*sleepSeconds)(unsigned int seconds);

// Seconds of a clock that only moves forward (for rate limits).
extern long (*monotonicSeconds)();

// Runs argv[0] with its fixed arguments (no shell) and waits for it;
// returns its exit status, or -1 when it could not be run.
extern int (*runCommand)(const char *const argv[]);

int runProcess(const char *const argv[]);
