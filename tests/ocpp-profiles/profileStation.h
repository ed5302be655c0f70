// A station for the charging-profile requests: the strict central system
// sends them, the stand-in smart-charging service records what ocpp passes on.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <string>
#include <vector>

class ProfileStation : public TransactionStation {
protected:
    // The "data" of the messages of this type ocpp sent the service after frame `from`.
    std::vector<nlohmann::json> serviceMessages(const std::string &type, size_t from = 0) const;
    // Waits until ocpp has sent the service `count` messages of this type after `from`.
    bool waitForServiceMessages(const std::string &type, size_t count, size_t from = 0);
    // The Current.Offered value of the second MeterValues after record `from`:
    // the first may have been sampled before.
    std::string currentOffered(size_t from);
};
