// Figures of a series of timings, for the benchmarks: printed, never asserted.
#pragma once

#include <chrono>
#include <random>
#include <vector>

namespace harness {

struct Spread {
    double min, median, p95, max;
};

// The spread of a series that holds at least one value.
Spread spreadOf(std::vector<double> values);

// "min A, median B, p95 C, max D" with the unit after each figure.
void printSpread(const char *what, const Spread &spread, const char *unit);

// The summary line that every benchmark prints, so that figures read side by side.
void printSummary(const char *name, double project, double peer);

// Pauses drawn evenly between two bounds, the same series on every run, so
// that requests do not keep step with a period of the program under test.
class RandomPauses {
public:
    RandomPauses(std::chrono::milliseconds shortest, std::chrono::milliseconds longest);
    std::chrono::milliseconds next();

private:
    std::mt19937 generator_;
    std::uniform_int_distribution<int> milliseconds_;
};

}  // namespace harness
