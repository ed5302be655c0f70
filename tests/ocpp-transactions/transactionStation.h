// The road of a charging transaction through ocpp against the strict central
// system: the stand-in agent plays the vehicle and the power board.
#pragma once

#include "authStation.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class TransactionStation : public AuthStation {
protected:
    // Records of the central system so far: pass as `from`.
    size_t mark() const { return central.records().size(); }
    // The calls the station made with this action after record `from`.
    std::vector<nlohmann::json> calls(const std::string &action, size_t from = 0) const;
    // The CALL frames of this action as they arrived after `from`, resends of one unique id included.
    std::vector<nlohmann::json> framesSent(const std::string &action, size_t from = 0) const;
    // The next such call after `from`; a failure (and an empty object) when none comes in time.
    nlohmann::json nextCall(const std::string &action, size_t from,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The statuses reported for a connector after `from`, in order.
    std::vector<std::string> statuses(size_t from, int connectorId = 1) const;
    // The central system's transactionId for the StartTransaction of that messageId (-1 when none).
    int answeredTransactionId(const std::string &messageId) const;
    // Sends one call and waits for its result (a failure and null when none comes).
    nlohmann::json answer(const std::string &action, const nlohmann::json &params, const std::string &tag);
    // Sends a CALL as written, past the strict layer, and waits for the frame
    // ocpp answers it with (a failure and null when none comes).
    nlohmann::json rawAnswer(const std::string &uniqueId, const std::string &action, const std::string &request);
    // A ChangeConfiguration that must be accepted.
    void change(const std::string &key, const std::string &value);

    // Plugs in, presents the card and lets the vehicle charge: returns the StartTransaction call.
    nlohmann::json chargeWith(const std::string &card);
    // The stop command on the smart-charging link after frame `from` of the service.
    bool stopCommand(size_t from);
    // The power-loss record's text; empty when there is none.
    static std::string powerLossRecord();
    // Waits until the condition holds, polling; false when the deadline passes.
    static bool eventually(const std::function<bool()> &condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
};
