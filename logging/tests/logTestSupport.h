#pragma once

#include <ctime>
#include <string>

// Writes the sandbox's printk file.
void setPrintk(const std::string &text);
// Writes it the way procfs behaves: the modification time does not move.
void setPrintkKeepingTime(const std::string &text);

// Captures standard output from construction until finish(), which gives the
// text back (test failures printed meanwhile would land in the capture).
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::string finish();

private:
    std::string path_;
    int savedStdout_;
};

std::string readFile(const std::string &path);
// A fresh, empty directory under /var/log (the sandbox's own), never used before.
std::string freshLogDirectory(const std::string &name);
// Local time of the given calendar day and clock, for the clock seam.
time_t localTime(int year, int month, int day, int hour, int minute, int second);
void useFixedClock(time_t now);
