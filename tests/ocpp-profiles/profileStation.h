// A station for the charging-profile requests: the strict central system
// sends them, the stand-in smart-charging service records what ocpp passes on.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <string>
#include <vector>

class ProfileStation : public TransactionStation {
protected:
    // Sends one call and waits for its result (a failure and null when none comes).
    nlohmann::json answer(const std::string &action, const nlohmann::json &params, const std::string &tag);
    // Sends a CALL as written, past the strict layer, and waits for the frame
    // ocpp answers it with (a failure and null when none comes).
    nlohmann::json rawAnswer(const std::string &uniqueId, const std::string &action, const std::string &request);
    // The "data" of the messages of this type ocpp sent the service after frame `from`.
    std::vector<nlohmann::json> serviceMessages(const std::string &type, size_t from = 0) const;
    // Waits until ocpp has sent the service `count` messages of this type after `from`.
    bool waitForServiceMessages(const std::string &type, size_t count, size_t from = 0);
    // The Current.Offered value of the second MeterValues after record `from`:
    // the first may have been sampled before.
    std::string currentOffered(size_t from);
};
