/*
 * Turns a series of timings into a few figures, prints them in a fixed layout, and draws
 * repeatable pauses to put between requests.
 */
#include "bench_figures.h"

#include <algorithm>
#include <cstdio>

namespace harness {

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // On an empty series this would wrap around, so at least one value is required.
    const size_t last = values.size() - 1;
    // With 20 values the median is values[10], the upper of the middle two, and p95 is values[18],
    // as 19 * 95 / 100 rounds down to 18.
    return {values.front(), values[values.size() / 2], values[last * 95 / 100], values.back()};
}

void printSpread(const char *what, const Spread &spread, const char *unit)
{
    std::printf("%s: min %.2f %s, median %.2f %s, p95 %.2f %s, max %.2f %s\n", what, spread.min, unit, spread.median,
                unit, spread.p95, unit, spread.max, unit);
}

void printSummary(const char *name, double project, double peer)
{
    // A peer figure of 0 prints ratio 0 instead of dividing by it.
    std::printf("%s: project %.2f, peer %.2f, ratio %.3f\n", name, project, peer, peer != 0 ? project / peer : 0.0);
}

RandomPauses::RandomPauses(std::chrono::milliseconds shortest, std::chrono::milliseconds longest)
    : generator_(21), milliseconds_(static_cast<int>(shortest.count()), static_cast<int>(longest.count()))
{
}

std::chrono::milliseconds RandomPauses::next() { return std::chrono::milliseconds(milliseconds_(generator_)); }

}  // namespace harness
