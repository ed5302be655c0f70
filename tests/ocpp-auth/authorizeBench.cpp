// Figures, not a test: 200 card authorisations in a row against the local
// central system answering at once. Prints the median and 95th percentile of
// the time from the bus "Authorize" to the bus "AuthorizationResponse", and
// the CPU time ocpp spent on the run. Run it with bench-authorize.
#include "authStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

const int cards = 200;

class AuthorizeBench : public AuthStation {};

}  // namespace

TEST_F(AuthorizeBench, TwoHundredCards)
{
    startOnline();
    std::vector<double> milliseconds;
    double cpuBefore = processCpuMilliseconds(station.program.pid());
    for (int i = 0; i < cards; i++) {
        std::string card = "BENCH" + std::to_string(i);
        size_t from = present(card);
        auto sent = station.agent.waitFor(standins::sentTo("OCPP1.6", "Authorize"), 5s, from);
        auto answered = station.agent.waitFor(standins::receivedFrom("OCPP1.6", "AuthorizationResponse"), 10s, from);
        ASSERT_TRUE(sent && answered) << card;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(answered->time - sent->time).count());
    }
    double cpuAfter = processCpuMilliseconds(station.program.pid());
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("card authorisations: %d\n", cards);
    std::printf("Authorize to AuthorizationResponse: median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
                milliseconds[cards / 2], milliseconds[cards * 95 / 100], milliseconds.back());
    std::printf("ocpp CPU time for the run: %.0f ms\n", cpuAfter - cpuBefore);
    expectNoValidationFailures();
}
