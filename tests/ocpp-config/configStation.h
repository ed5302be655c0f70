// A station whose configuration the central system changes, restarted to
// show what it kept: the real ocpp program with the stand-in agent and
// smart-charging service and the strict local central system.
#pragma once

#include "transactionStation.h"

#include <chrono>
#include <string>
#include <vector>

struct sqlite3;

// Another program (the web-configuration service, the smart-charging
// service) holds a write lock on a database for the life of this object.
class DatabaseLock {
public:
    explicit DatabaseLock(const std::string &path);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

private:
    sqlite3 *db_ = nullptr;
};

class ConfigStation : public TransactionStation {
protected:
    // Sends one call and returns its result (a failure and null when none comes).
    nlohmann::json result(const std::string &action, const nlohmann::json &params);
    // The status of a ChangeConfiguration.
    std::string changeStatus(const std::string &key, const std::string &value);
    // Sends a CALL as text, past the central system's own JSON, and returns the
    // station's answer frame (null when none comes).
    nlohmann::json rawAnswer(const std::string &uniqueId, const std::string &frame);
    // As expectNoValidationFailures, but the answers to rawAnswer's calls,
    // which the central system never sent itself, are not counted.
    void expectNoValidationFailuresButRawAnswers();
    // The value GetConfiguration reports for a key ("<none>" when not reported).
    std::string reported(const std::string &key);
    // ocppConfigurations in webconfig.db ("<null>" for NULL).
    static std::string stored(const std::string &column);

    // Day-log lines so far: pass as `from`.
    size_t logMark() const;
    bool logSince(size_t from, const std::string &pattern, std::chrono::milliseconds timeout) const;
    // Stops ocpp and starts it again (argv: another command line); waits until
    // its boot is accepted and returns the identity it booted as.
    std::string restartOcpp(const std::vector<std::string> &argv = {});
    // Waits for an accepted BootNotification after central record `from` that
    // the station acted on after day-log line `logFrom`; its identity, or "".
    std::string acceptedBootSince(size_t from, size_t logFrom, std::chrono::milliseconds timeout);

private:
    int serial_ = 0;
    std::vector<std::string> rawIds_;
};
