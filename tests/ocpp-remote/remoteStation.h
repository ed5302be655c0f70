// A booted station that the strict central system sends remote starts, stops
// and triggers to; the stand-in agent plays the vehicle, the stand-in
// smart-charging service records what reaches it.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <optional>
#include <string>

class RemoteStation : public TransactionStation {
protected:
    // The answer's status to a call through the strict layer; "error: ..." for a CALLERROR.
    std::string status(const std::string &action, const nlohmann::json &params);
    // The next message of this type the smart-charging service got after frame `from`.
    std::optional<nlohmann::json> smartMessage(const std::string &type, size_t from,
                                               std::chrono::milliseconds timeout);
    // Whether any such message arrived after frame `from`.
    bool smartMessageSent(const std::string &type, size_t from) const;
    // A Heartbeat asked for and received: whatever an earlier request sent has arrived by then.
    void heartbeatMark();

private:
    int tags_ = 0;
};
