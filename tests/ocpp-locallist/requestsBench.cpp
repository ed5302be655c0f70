// Figures, not a test: 500 central-system requests mixed in turn --
// TriggerMessage, ReserveNow and CancelReservation of that reservation,
// ChangeAvailability (Inoperative, then Operative before the next
// reservation), GetLocalListVersion -- on an idle connector, each sent a random pause after the previous answer, so that they do not
// keep step with ocpp's own periods. Prints the spread of the round trip as
// the central system's records time it (its CALL to the station's CALLRESULT
// or CALLERROR: a request the station does not handle yet still has one), per
// action and in all, and the CPU time ocpp spent on the run. Run it with
// bench-requests.
#include "authStation.h"
#include "bench_figures.h"
#include "configStation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const int requests = 500;
// The sender drains the outgoing queue every 100 ms: an answer can wait that long.
const double drainMilliseconds = 100.0;

std::string utcIn(std::time_t seconds)
{
    std::time_t when = std::time(nullptr) + seconds;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&when));
    return text;
}

// The n-th request of the mix: ten in turn, so that every reservation finds
// the connector Operative.
std::pair<std::string, json> request(int n)
{
    int reservationId = 1000 + n / 5;
    switch (n % 10) {
    case 0:
    case 5: return {"TriggerMessage", {{"requestedMessage", "Heartbeat"}}};
    case 1:
    case 7:
        return {"ReserveNow",
                {{"connectorId", 1}, {"expiryDate", utcIn(3600)}, {"idTag", "BENCH1"}, {"reservationId", reservationId}}};
    case 2:
    case 8: return {"CancelReservation", {{"reservationId", reservationId}}};
    case 3: return {"ChangeAvailability", {{"connectorId", 1}, {"type", "Inoperative"}}};
    case 6: return {"ChangeAvailability", {{"connectorId", 1}, {"type", "Operative"}}};
    default: return {"GetLocalListVersion", json::object()};
    }
}

// Milliseconds from the central system's CALL of this action after record
// `from` to the station's answer to it, by the times in the records.
std::optional<double> roundTrip(const std::vector<json> &records, size_t from, const std::string &action)
{
    std::optional<double> sent;
    std::string messageId;
    for (size_t i = from; i < records.size(); i++) {
        if (records[i].value("event", "") != "message")
            continue;
        json frame = json::parse(records[i].value("message", ""), nullptr, false);
        if (!frame.is_array() || frame.size() < 3)
            continue;
        bool outbound = records[i].value("outbound", false);
        if (!sent && outbound && frame[0] == 2 && frame[2] == action) {
            sent = records[i].value("time", 0.0);
            messageId = frame[1];
        } else if (sent && !outbound && (frame[0] == 3 || frame[0] == 4) && frame[1] == messageId) {
            return (records[i].value("time", 0.0) - *sent) * 1000;
        }
    }
    return std::nullopt;
}

class RequestsBench : public ConfigStation {};

}  // namespace

TEST_F(RequestsBench, MixedRequestsAtRandomIntervals)
{
    startOnline();
    // An idle connector, reported: the board's pilot state is known.
    station.agent.setPilotState(0);
    ASSERT_TRUE(statusNotification(0, "Available", 10s));
    std::map<std::string, std::vector<double>> byAction;
    std::map<std::string, std::map<std::string, int>> answers;
    std::vector<double> all;
    harness::RandomPauses pauses(110ms, 400ms);  // longer than the sender's least gap between frames
    double cpuBefore = processCpuMilliseconds(station.program.pid());
    for (int n = 0; n < requests; n++) {
        std::this_thread::sleep_for(pauses.next());
        auto [action, params] = request(n);
        std::string tag = "bench" + std::to_string(n);
        size_t from = mark();
        central.call(action, params, tag);
        auto answered = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, 10s, from);
        ASSERT_TRUE(answered) << tag << " " << action;
        std::string outcome = answered->value("event", "") == "commandResult"
                                  ? answered->value("result", json::object()).value("status", "answered")
                                  : "CALLERROR";
        answers[action][outcome]++;
        if (auto milliseconds = roundTrip(central.records(), from, action)) {
            byAction[action].push_back(*milliseconds);
            all.push_back(*milliseconds);
        }
    }
    double cpu = processCpuMilliseconds(station.program.pid()) - cpuBefore;
    std::printf("central-system requests: %d, 110 to 400 ms apart, %zu timed\n", requests, all.size());
    for (const auto &[action, milliseconds] : byAction) {
        std::string outcomes;
        for (const auto &[outcome, count] : answers[action])
            outcomes += " " + outcome + " " + std::to_string(count);
        std::printf("%s answers:%s\n", action.c_str(), outcomes.c_str());
        harness::printSpread(action.c_str(), harness::spreadOf(milliseconds), "ms");
    }
    ASSERT_FALSE(all.empty());
    harness::Spread spread = harness::spreadOf(all);
    harness::printSpread("request to answer", spread, "ms");
    std::printf("ocpp CPU time for the run: %.0f ms (%.2f ms a request)\n", cpu, cpu / requests);
    harness::printSummary("requests median ms against the 100 ms drain", spread.median, drainMilliseconds);
    harness::printSummary("requests p95 ms against the 100 ms drain", spread.p95, drainMilliseconds);
    expectNoValidationFailures();
}
