// A booted station for the Reset, ChangeAvailability and UnlockConnector
// tables: the strict central system sends the requests, the stand-in agent
// plays the vehicle and records what the program tells it.
#pragma once

#include "transactionStation.h"

#include <string>
#include <vector>

class AvailabilityStation : public TransactionStation {
protected:
    // The bus messages of this type the program sent to the agent after frame `from`.
    std::vector<nlohmann::json> busSent(const std::string &type, size_t from) const;
    // Waits for such a message; null after the timeout.
    nlohmann::json nextBus(const std::string &type, size_t from, std::chrono::milliseconds timeout);
    // The connectors reported with this status after record `from`, in order.
    std::vector<int> reported(const std::string &status, size_t from) const;
    // Plugs in and out, so that the program knows the pilot state 0.
    void settleUnplugged();
    // The station's validation failures, leaving out the central system's
    // complaints about answers to the texts sent raw (ids starting with rawPrefix).
    void expectNoValidationFailuresBut(const std::string &rawPrefix);
    // The Availability text of the availability file; empty when it cannot be read.
    static std::string availabilityFile();
};
