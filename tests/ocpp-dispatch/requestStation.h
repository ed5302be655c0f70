// A booted station for the tests of the central system's requests.
#pragma once

#include <string>

#include "linkStation.h"

class RequestStation : public LinkStation {
protected:
    // Starts the station with HeartbeatInterval 300 (set by the BootNotification
    // answer) and waits until the boot is accepted.
    void startAndBoot();
    // Sends one call and waits for its result.
    nlohmann::json result(const std::string &action, const nlohmann::json &params, const std::string &tag);
};
