// Figures, not a test: 500 card authorisations against the local central
// system answering at once, each card presented a random pause after the
// previous answer so that cards do not keep step with ocpp's own periods;
// the pause is longer than the sender's least gap of 100 ms between frames,
// so every card is an isolated one.
// Prints the spread of the time from the bus "Authorize" to the bus
// "AuthorizationResponse", the CPU time ocpp spent on the run, and a summary
// line beside the goal for an isolated card. Run it with bench-authorize.
#include "authStation.h"
#include "bench_figures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace {

const int cards = 500;
// The goal for an isolated card, bus to bus, at the 95th percentile.
const double goalMilliseconds = 5.0;

class AuthorizeBench : public AuthStation {};

}  // namespace

TEST_F(AuthorizeBench, CardsAtRandomIntervals)
{
    startOnline();
    std::vector<double> milliseconds;
    harness::RandomPauses pauses(std::chrono::milliseconds(110), std::chrono::milliseconds(400));
    double cpuBefore = processCpuMilliseconds(station.program.pid());
    for (int i = 0; i < cards; i++) {
        std::this_thread::sleep_for(pauses.next());
        std::string card = "BENCH" + std::to_string(i);
        size_t from = present(card);
        auto sent = station.agent.waitFor(standins::sentTo("OCPP1.6", "Authorize"), 5s, from);
        auto answer = standins::receivedFrom("OCPP1.6", "AuthorizationResponse");
        auto answered = station.agent.waitFor(
            [&](const standins::Frame &frame) {
                return answer(frame) && frame.body.find("\"" + card + "\"") != std::string::npos;
            },
            10s, from);
        ASSERT_TRUE(sent && answered) << card;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(answered->time - sent->time).count());
    }
    double cpuAfter = processCpuMilliseconds(station.program.pid());
    harness::Spread spread = harness::spreadOf(milliseconds);
    std::printf("card authorisations: %d, 110 to 400 ms apart\n", cards);
    harness::printSpread("Authorize to AuthorizationResponse", spread, "ms");
    std::printf("ocpp CPU time for the run: %.0f ms\n", cpuAfter - cpuBefore);
    harness::printSummary("authorize p95 ms against the goal", spread.p95, goalMilliseconds);
    expectNoValidationFailures();
}
