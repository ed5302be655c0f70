/*
 * Drives a charging session from the vehicle's side and reads the outcome back from the central
 * system's list of records. A position in that list, taken with mark() before an action, limits a
 * later search to what the action caused; the agent and the smart-charging service count their own
 * frames separately. Helpers that return a value report a failure without ending the test and hand
 * back an empty object or null, so callers check the result before relying on it.
 */
#include "transactionStation.h"

#include <fstream>
#include <sstream>
#include <thread>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const auto answerTimeout = 10s;

// A record without an "outbound" field counts as inbound here, whereas the raw message searches
// below treat it as outbound and skip it.
bool isCall(const json &record, const std::string &action)
{
    return record.value("event", "") == "call" && !record.value("outbound", false) &&
           record.value("method", "") == action;
}
}  // namespace

std::vector<json> TransactionStation::calls(const std::string &action, size_t from) const
{
    std::vector<json> found;
    // One copy serves both the bound and the indexing, so records arriving meanwhile cannot
    // disturb the loop; a `from` past the end finds nothing.
    std::vector<json> records = central.records();
    for (size_t i = from; i < records.size(); i++)
        if (isCall(records[i], action))
            found.push_back(records[i]);
    return found;
}

std::vector<json> TransactionStation::framesSent(const std::string &action, size_t from) const
{
    std::vector<json> found;
    std::vector<json> records = central.records();
    for (size_t i = from; i < records.size(); i++) {
        if (records[i].value("event", "") != "message" || records[i].value("outbound", true))
            continue;
        json frame = json::parse(records[i].value("message", ""), nullptr, false);
        // An OCPP CALL is [2, uniqueId, action, payload], hence four elements with a leading 2.
        // Text that failed to parse is no array and drops out at the first check.
        if (frame.is_array() && frame.size() == 4 && frame[0] == 2 && frame[2] == action)
            found.push_back(frame);
    }
    return found;
}

json TransactionStation::nextCall(const std::string &action, size_t from, std::chrono::milliseconds timeout)
{
    auto record = central.waitForCall(action, timeout, from);
    if (!record) {
        ADD_FAILURE() << "no " << action << " call";
        return json::object();
    }
    return *record;
}

std::vector<std::string> TransactionStation::statuses(size_t from, int connectorId) const
{
    std::vector<std::string> found;
    // A call without connectorId reads as -1 and so is not mistaken for connector 0 or 1.
    for (const json &call : calls("StatusNotification", from))
        if (call["params"].value("connectorId", -1) == connectorId)
            found.push_back(call["params"].value("status", ""));
    return found;
}

// Looks once through all the records and does not wait, so the answer must have arrived before. An
// answer lacking a transactionId gives -1 as well.
int TransactionStation::answeredTransactionId(const std::string &messageId) const
{
    for (const json &record : central.records())
        if (record.value("event", "") == "callResult" && record.value("method", "") == "StartTransaction" &&
            record.value("messageId", "") == messageId)
            return record["result"].value("transactionId", -1);
    return -1;
}

json TransactionStation::answer(const std::string &action, const json &params, const std::string &tag)
{
    central.call(action, params, tag);
    // The tag alone links the answer to its call, so each call needs a tag of its own.
    auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
    if (!record) {
        ADD_FAILURE() << tag << ": no answer";
        return json();
    }
    EXPECT_EQ(record->value("event", ""), "commandResult") << record->dump();
    return (*record)["result"];
}

// The id and action are quoted and escaped by json, but `request` is spliced in untouched, so it
// may be malformed on purpose. With "u1", "Reset" and {} the frame is [2,"u1","Reset",{}].
json TransactionStation::rawAnswer(const std::string &uniqueId, const std::string &action, const std::string &request)
{
    size_t from = mark();
    central.sendRaw("[2," + json(uniqueId).dump() + "," + json(action).dump() + "," + request + "]");
    json answered;
    auto record = central.waitFor(
        [&](const json &r) {
            // The frame sent above carries the same unique id; only an inbound message can be its
            // answer.
            if (r.value("event", "") != "message" || r.value("outbound", true))
                return false;
            json frame = json::parse(r.value("message", ""), nullptr, false);
            // Three elements is the least an answer has: a CALLRESULT has three and a CALLERROR
            // five, and both are accepted.
            if (!frame.is_array() || frame.size() < 3 || frame[1] != uniqueId)
                return false;
            // Kept from inside the predicate because waitFor hands back the record, not the parsed
            // frame.
            answered = frame;
            return true;
        },
        answerTimeout, from);
    if (!record)
        ADD_FAILURE() << action << " " << request.substr(0, 80) << ": no answer";
    return answered;
}

void TransactionStation::change(const std::string &key, const std::string &value)
{
    std::string tag = "change-" + key + "-" + value;
    central.call("ChangeConfiguration", {{"key", key}, {"value", value}}, tag);
    auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
    // Ends only this method when no answer comes; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(record) << tag;
    EXPECT_EQ((*record)["result"].value("status", ""), "Accepted") << tag;
}

json TransactionStation::chargeWith(const std::string &card)
{
    // Taken before the plug goes in, so the status and StartTransaction waits below share one
    // starting point, and it does not matter whether StartTransaction or Charging arrives first.
    size_t from = mark();
    station.agent.plugIn();
    // The driver plugs in, then presents the card.
    EXPECT_TRUE(statusNotification(from, "Preparing", answerTimeout)) << card;
    size_t agentFrom = present(card);
    auto response = authorizationResponse(agentFrom, answerTimeout);
    // Without an accepted card the vehicle never starts charging here; the empty object tells the
    // caller so.
    if (!response || (*response)["status"] != "Accepted") {
        ADD_FAILURE() << card << " not accepted";
        return json::object();
    }
    station.agent.startCharging();
    json start = nextCall("StartTransaction", from);
    EXPECT_TRUE(statusNotification(from, "Charging", answerTimeout)) << card;
    return start;
}

// `from` comes from smart.frameCount(), not from mark(), and must be taken before the act that
// stops the charging.
bool TransactionStation::stopCommand(size_t from)
{
    return smartCommand(from, 2, answerTimeout);
}

std::string TransactionStation::powerLossRecord()
{
    std::ifstream file("/var/lib/holmak/powerOffParametersFile1.json");
    // A file that cannot be opened adds nothing to the text, so a missing record and an empty one
    // both read as "".
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool TransactionStation::eventually(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once even with a zero timeout,
    // and once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}
