// Controller of the local central system (station-sim/central-system, node
// and ocpp-rpc in strict mode) for whole-program tests: start it inside the
// sandbox, wait for what it recorded, send calls to the station, change answers.
#pragma once

#include "child_process.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace harness {

class CentralSystem {
public:
    struct Options {
        int port = 0;  // 0: a free port on 127.0.0.1
        int heartbeatInterval = 60;
        std::string bootStatus = "Accepted";
        std::string password;  // when set, Basic auth with this password is required
        std::string tlsCert;   // with tlsKey: wss://
        std::string tlsKey;
    };
    using Record = nlohmann::json;
    using RecordPredicate = std::function<bool(const Record &)>;

    CentralSystem() = default;
    ~CentralSystem() { stop(); }

    // Starts node and waits until it listens; throws std::runtime_error.
    void start(const Options &options);
    void start() { start(Options{}); }
    void stop();
    // After stop(): starts it again on the same port, so that a station comes
    // back to it, keeping the records of the earlier starts. Answers set by
    // commands are back to the defaults.
    void startAgain(const Options &options);

    int port() const { return port_; }
    std::string url() const;  // ws://127.0.0.1:PORT or wss://...

    // Records since start(), JSON objects with "event": listening, connect, disconnect, message, call,
    // callResult, callError, strictValidationFailure, badMessage, authRejected,
    // commandResult, commandError; and "identity", "outbound", "method", "params", "result".
    std::vector<Record> records() const;
    std::optional<Record> waitFor(const RecordPredicate &match, std::chrono::milliseconds timeout,
                                  size_t from = 0) const;
    // A call the station made (event "call", inbound) with this action.
    std::optional<Record> waitForCall(const std::string &action, std::chrono::milliseconds timeout,
                                      size_t from = 0) const;
    // strictValidationFailure and badMessage records; a test expects none.
    std::vector<Record> validationFailures() const;

    // Commands
    // Sends a call to the station; its answer is recorded as commandResult (or commandError) with the tag.
    void call(const std::string &action, const nlohmann::json &params, const std::string &tag = "");
    void setAnswer(const std::string &action, const nlohmann::json &result);
    void noAnswer(const std::string &action);
    void defaultAnswer(const std::string &action);
    void setIdTagStatus(const std::string &idTag, const std::string &status);
    void noAnswerForIdTag(const std::string &idTag);
    void sendRaw(const std::string &message);
    // The message as one text message in that many WebSocket fragments.
    void sendFragments(const std::string &message, int pieces);
    void closeConnection();

    const ChildProcess &process() const { return process_; }

private:
    // Sends one command; all but "call" wait until the central system applied it.
    void command(nlohmann::json command);

    ChildProcess process_;
    std::string recordFile_;
    size_t firstRecord_ = 0;
    int port_ = 0;
    bool tls_ = false;
    int lastSeq_ = 0;
};

}  // namespace harness
