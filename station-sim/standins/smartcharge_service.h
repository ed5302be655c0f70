// Stand-in smart-charging service: the ROUTER the charge-point program's
// "Smart" DEALER connects to. It records every frame, answers the requests
// the program forwards (composite schedule, clear profile, local list,
// diagnostics), turns a charging profile's first limit into a currentLimit,
// and lets a test send a limit, a Ping or any frame to "Smart".
#pragma once

#include "router_endpoint.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standins {

inline constexpr const char *kSmartChargeEndpoint = "ipc:///var/lib/smartcharge.ipc";
inline constexpr const char *kSmartIdentity = "Smart";
inline constexpr const char *kSendLocalListFile = "/var/lib/holmak/sendLocalListFile.json";

class SmartChargeService {
public:
    explicit SmartChargeService(std::string address = kSmartChargeEndpoint);
    ~SmartChargeService();

    void start();  // binds; throws zmq::error_t
    void stop();
    void sendToSmart(const std::string &body) { router_.sendTo(kSmartIdentity, body); }
    void sendCurrentLimit(int amperes);  // {"type":"currentLimit","value":A}
    void sendPing();                     // {"type":"Ping"}

    // Forwarded requests are answered at once unless a test withholds the answers.
    void setAnswering(bool answering);
    // Periods of the CompositeSchedule answer (default 3, one a minute).
    void setCompositePeriods(int periods);

    std::optional<Frame> waitFor(const FramePredicate &match, std::chrono::milliseconds timeout,
                                 size_t from = 0) const
    {
        return router_.log().waitFor(match, timeout, from);
    }
    std::vector<Frame> frames() const { return router_.log().frames(); }
    size_t frameCount() const { return router_.log().size(); }
    RouterEndpoint &router() { return router_; }

private:
    void handle(const Frame &frame);
    void reply(const std::string &body);

    RouterEndpoint router_;
    mutable std::mutex mutex_;  // guards answering_ and periods_
    bool answering_ = true;
    int periods_ = 3;
};

// The CompositeSchedule message for a duration with that many periods.
std::string compositeScheduleMessage(int duration, int periods);

}  // namespace standins
