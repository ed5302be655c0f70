/*
 * Changes a station's configuration through the central system and reads the outcome back from
 * call results, the database and the day log. Ordinary calls are paired with their answers by a
 * unique tag, raw ones by their message id, which is remembered so that the final validation check
 * can excuse them. Restarts and reconnections count as done when the boot is accepted and the
 * station has logged that it acted on it.
 */
#include "configStation.h"

#include "station_files.h"

#include <sqlite3.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 15s;
const auto bootTimeout = 60s;
}  // namespace

// BEGIN EXCLUSIVE takes the lock at once instead of at the first write. A failure is recorded but
// does not stop the test.
DatabaseLock::DatabaseLock(const std::string &path)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "cannot lock " << path << ": " << sqlite3_errmsg(db_);
}

DatabaseLock::~DatabaseLock()
{
    // Nothing was written, so the rollback just ends the transaction and frees the lock before the
    // handle is closed.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
}

json ConfigStation::result(const std::string &action, const json &params)
{
    // The counter is shared by all actions, giving for example "GetConfiguration-0" and then
    // "ChangeConfiguration-1", so a repeated call cannot pick up an older answer.
    std::string tag = action + "-" + std::to_string(serial_++);
    central.call(action, params, tag);
    auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
    if (!record) {
        ADD_FAILURE() << tag << " " << params.dump() << ": no answer";
        return json();
    }
    EXPECT_EQ(record->value("event", ""), "commandResult") << record->dump();
    return record->value("result", json());
}

std::string ConfigStation::changeStatus(const std::string &key, const std::string &value)
{
    return result("ChangeConfiguration", {{"key", key}, {"value", value}}).value("status", "<none>");
}

json ConfigStation::rawAnswer(const std::string &uniqueId, const std::string &frame)
{
    // Taken before sending, so that a quick answer is not missed.
    size_t from = central.records().size();
    rawIds_.push_back(uniqueId);
    central.sendRaw(frame);
    auto record = central.waitFor(
        [&](const json &r) {
            // Outbound records are skipped because the call just sent carries the same id in
            // position 1 and would pass for its own answer.
            if (r.value("event", "") != "message" || r.value("outbound", true))
                return false;
            json answer = json::parse(r.value("message", ""), nullptr, false);
            return answer.is_array() && answer.size() >= 2 && answer[1] == uniqueId;
        },
        answerTimeout, from);
    if (!record) {
        ADD_FAILURE() << frame << ": no answer";
        return json();
    }
    return json::parse(record->value("message", ""));
}

void ConfigStation::expectNoValidationFailuresButRawAnswers()
{
    for (const json &failure : central.validationFailures()) {
        bool raw = false;
        for (const std::string &id : rawIds_)
            raw = raw || (failure.value("event", "") == "badMessage" &&
                          failure.value("error", "").find("unrecognised message ID: " + id) != std::string::npos);
        if (!raw)
            ADD_FAILURE() << "validation failure: " << failure.dump();
    }
}

std::string ConfigStation::reported(const std::string &key)
{
    // The inner braces make a list with one element, since GetConfiguration takes a list of keys.
    json answer = result("GetConfiguration", {{"key", {key}}});
    for (const json &entry : answer.value("configurationKey", json::array()))
        if (entry.value("key", "") == key)
            return entry.value("value", "<none>");
    return "<none>";
}

std::string ConfigStation::stored(const std::string &column)
{
    return fixtures::read(fixtures::Db::Webconfig, "ocppConfigurations", column).value_or("<null>");
}

size_t ConfigStation::logMark() const
{
    return harness::lineCount(station.logFile);
}

bool ConfigStation::logSince(size_t from, const std::string &pattern, std::chrono::milliseconds timeout) const
{
    return harness::waitForLine(station.logFile, std::regex(pattern), timeout, from).has_value();
}

std::string ConfigStation::restartOcpp(const std::vector<std::string> &argv)
{
    // Both positions are taken before the stop: the previous boot lies before them, and the new
    // one cannot slip past.
    size_t from = mark();
    size_t lines = logMark();
    station.program.stop();
    if (argv.empty())
        station.startProgram();
    else
        station.program.start(argv);
    std::string identity = acceptedBootSince(from, lines, bootTimeout);
    EXPECT_FALSE(identity.empty()) << "no accepted boot after the restart";
    return identity;
}

std::string ConfigStation::acceptedBootSince(size_t from, size_t logFrom, std::chrono::milliseconds timeout)
{
    auto boot = central.waitFor(
        [](const json &r) {
            // The event is tested first, because "result" may be read from a constant record only
            // if it is there.
            return r.value("event", "") == "callResult" && r.value("method", "") == "BootNotification" &&
                   r["result"].value("status", "") == "Accepted";
        },
        timeout, from);
    // The station has acted on the answer once it says so.
    if (!boot || !logSince(logFrom, "set ocpp server connection status to 1", answerTimeout))
        return "";
    return boot->value("identity", "");
}
