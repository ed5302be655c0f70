// Stand-in smart-charging service: the ROUTER the charge-point program's
// "Smart" DEALER connects to. Its messages come later; for now it records
// every frame and lets a test send any frame to "Smart".
#pragma once

#include "router_endpoint.h"

namespace standins {

inline constexpr const char *kSmartChargeEndpoint = "ipc:///var/lib/smartcharge.ipc";
inline constexpr const char *kSmartIdentity = "Smart";

class SmartChargeService {
public:
    explicit SmartChargeService(std::string address = kSmartChargeEndpoint);

    void start();  // binds; throws zmq::error_t
    void stop();
    void sendToSmart(const std::string &body) { router_.sendTo(kSmartIdentity, body); }
    RouterEndpoint &router() { return router_; }

private:
    RouterEndpoint router_;
};

}  // namespace standins
