/*
 * Drives the station through an outage of the central system and compares what it stored with what
 * it later delivered. A test starts the station, cuts the link, charges, and reads the frames out
 * of cache.db; then it lets the central system return, waits for the replay and hands the saved
 * frames to expectDelivered. The frames must be read before the return, as the replay empties the
 * store. Marks in the log, the records and the frame counts are taken before the action they
 * belong to, so that a quick reaction is not missed.
 */
#include "offlineStation.h"

#include "station_files.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
// The link is reopened every 35 s while it is down.
const auto reconnectTimeout = 60s;
const char cachePath[] = "/var/lib/holmak/cache.db";

// A record that lacks the outbound flag is taken as outbound, so only calls plainly marked as
// coming from the station match.
bool isInboundCall(const json &record, const std::string &action)
{
    return record.value("event", "") == "call" && !record.value("outbound", true) &&
           record.value("method", "") == action;
}

// The stored StopTransaction at the central system: sent with a fresh unique id.
bool isStopOf(const json &record, const json &stored)
{
    if (!isInboundCall(record, "StopTransaction"))
        return false;
    const json &params = record["params"];
    // The transaction id is left out because the replay may replace it. The defaults -1 and -2
    // differ on purpose: when meterStop is absent on both sides the two do not match.
    return params.value("timestamp", "") == stored.value("timestamp", "") &&
           params.value("reason", "") == stored.value("reason", "") &&
           params.value("meterStop", -1) == stored.value("meterStop", -2);
}

// The transaction id the central system answered to the StartTransaction
// with this unique id; -1 when none (a call left unanswered has no result).
int answeredId(const std::vector<json> &records, const std::string &uniqueId)
{
    for (const json &record : records)
        if (record.value("event", "") == "callResult" && record.value("method", "") == "StartTransaction" &&
            record.value("messageId", "") == uniqueId && record.contains("result") && record["result"].is_object())
            return record["result"].value("transactionId", -1);
    return -1;
}

}  // namespace

// Removes what an earlier run left in the store and its files before the program starts. A test
// that wants a power-loss record sets powerLossRecordText beforehand, and it is written after the
// removal.
void OfflineStation::startStation(std::vector<fixtures::Override> overrides, bool online)
{
    // Goes ahead of the test's own overrides in the list. The short interval keeps the waits for a
    // stored MeterValues short.
    overrides.insert(overrides.begin(), {fixtures::Db::Webconfig, "ocppConfigurations", "MeterValueSampleInterval", "3"});
    central.start(centralOptions);
    // Keeps the port that was picked, so that comeBack opens the central system at the address the
    // station was configured with.
    centralOptions.port = central.port();
    std::remove(cachePath);
    std::remove("/var/lib/holmak/CacheSizeFile.json");
    std::remove("/var/lib/holmak/OfflineStartTxnIdFile.json");
    std::remove("/var/lib/holmak/powerOffParametersFile1.json");
    if (!powerLossRecordText.empty())
        std::ofstream("/var/lib/holmak/powerOffParametersFile1.json") << powerLossRecordText;
    // The start of AuthStation, with this central system.
    std::vector<fixtures::Override> all = {
        {fixtures::Db::Webconfig, "authorizationMode", "mode", "ocppList"},
        {fixtures::Db::Webconfig, "ocppSettings", "centralSystemAddress", central.url() + "/ocpp"},
        {fixtures::Db::Webconfig, "ocppSettings", "chargePointId", "NQX36-OFFLINE"},
    };
    all.insert(all.end(), overrides.begin(), overrides.end());
    fixtures::apply(all);
    std::remove("/var/lib/holmak/connectionURL.json");
    std::remove("/var/lib/holmak/currentLimit.json");
    smart.start();
    // Even a start without a link needs the central system up for a moment, as its URL goes into
    // the settings above.
    if (!online)
        central.stop();
    station.startProgram();
    ASSERT_TRUE(station.waitForLog(online ? "set ocpp server connection status to 1" : "CLIENT_CONNECTION_ERROR", 60s))
        << "ocpp did not get ready";
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, answerTimeout));
}

// Returns the stored CALL frames in the order they were written. A store that is missing or cannot
// be read gives an empty list, just as an empty one does.
std::vector<OfflineStation::StoredFrame> OfflineStation::storedFrames()
{
    std::vector<StoredFrame> frames;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(cachePath, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed as well.
        sqlite3_close(db);
        return frames;
    }
    // The program may be writing at the same moment; a read waits up to two seconds for its lock
    // instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, Value FROM Cache ORDER BY rowid", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            int row = sqlite3_column_int(statement, 0);
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
            json frame = json::parse(text ? text : "", nullptr, false);
            // A NULL value is parsed as empty text and ends up here too. Such a row fails the test
            // but does not hide the rows after it.
            if (!frame.is_array() || frame.size() != 4 || frame[0] != 2 || !frame[3].is_object()) {
                ADD_FAILURE() << "row " << row << " is not a CALL frame: " << (text ? text : "(null)");
                continue;
            }
            frames.push_back({row, frame[1], frame[2], frame[3], text});
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return frames;
}

// Opens and reads the store anew on each poll. More frames than asked for will do, as MeterValues
// keep coming while the car charges.
bool OfflineStation::waitForStored(const std::string &action, size_t count, std::chrono::milliseconds timeout)
{
    return eventually(
        [&] {
            size_t seen = 0;
            for (const StoredFrame &frame : storedFrames())
                seen += frame.action == action;
            return seen >= count;
        },
        timeout);
}

void OfflineStation::goOffline()
{
    size_t from = logMark();
    central.stop();
    ASSERT_TRUE(waitForLogAfter("LWS_CALLBACK_CLOSED", from)) << "ocpp did not see the link close";
}

// The answers are put in place before BootNotification is awaited, so they are not held back until
// the replay is under way. The returned mark lies before the restart, and calls counted from it
// cover the whole replay.
size_t OfflineStation::comeBack(const std::function<void()> &answers)
{
    size_t from = mark();
    central.startAgain(centralOptions);
    if (answers)
        answers();
    // EXPECT and not ASSERT, since a GoogleTest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(central.waitForCall("BootNotification", reconnectTimeout, from)) << "ocpp did not come back";
    return from;
}

// Needs both signs: the rows gone and the program's own log line after the mark. Each wait has the
// full timeout, so the two together can take twice as long.
bool OfflineStation::waitForReplayDone(size_t logFrom, std::chrono::milliseconds timeout)
{
    return eventually([] { return storedFrames().empty(); }, timeout) &&
           waitForLogAfter("inside else if cache_row_number", logFrom, timeout);
}

// Checks number, order and content of the delivered frames over all records of the central system,
// those before a kill included. Returns the first copy of each frame found, in stored order.
std::vector<json> OfflineStation::expectDelivered(const std::vector<StoredFrame> &stored, const std::string &sentAgain)
{
    std::vector<json> records = central.records();
    std::vector<json> delivered;
    size_t previous = 0;
    bool inOfflineStart = false;
    int realId = -1;
    for (const StoredFrame &frame : stored) {
        SCOPED_TRACE("row " + std::to_string(frame.row) + " " + frame.action + " " + frame.uniqueId);
        bool isStop = frame.action == "StopTransaction";
        auto matches = [&](const json &record) {
            return isStop ? isStopOf(record, frame.payload)
                          : isInboundCall(record, frame.action) && record.value("messageId", "") == frame.uniqueId;
        };
        // The record count stands for "not found": it is past the last index, and min() replaces
        // it with the first match.
        size_t first = records.size(), copies = 0;
        for (size_t i = 0; i < records.size(); i++)
            if (matches(records[i])) {
                first = std::min(first, i);
                copies++;
            }
        // With sentAgain left empty, one copy of each frame is expected.
        EXPECT_EQ(copies, frame.uniqueId == sentAgain ? 2u : 1u);
        if (first == records.size())
            continue;
        EXPECT_TRUE(delivered.empty() || first > previous) << "delivered ahead of a frame stored before it";
        previous = first;
        const json &call = records[first];
        delivered.push_back(call);
        json expected = frame.payload;
        if (frame.action == "StartTransaction") {
            inOfflineStart = true;
            realId = answeredId(records, frame.uniqueId);
            EXPECT_GT(realId, 0) << "the replayed start was not answered";
        } else if (inOfflineStart && expected.value("transactionId", 0) == 1) {
            // Frames stored after an offline start carry the placeholder id 1. If the central
            // system answered that start with 51, they must arrive with 51. Frames of a
            // transaction started online keep their id, as no stored start came before them.
            expected["transactionId"] = realId;
        }
        if (isStop) {
            // The stop closes the offline transaction, so later frames are not given its id.
            inOfflineStart = false;
            EXPECT_NE(call.value("messageId", ""), frame.uniqueId) << "a replayed stop gets a fresh unique id";
        }
        EXPECT_EQ(call["params"], expected);
    }
    return delivered;
}

void OfflineStation::expectStoreEmptyAndFilesParse()
{
    EXPECT_TRUE(storedFrames().empty()) << "rows left in cache.db";
    for (const char *name : {"CacheSizeFile.json", "OfflineStartTxnIdFile.json", "powerOffParametersFile1.json"}) {
        std::string path = std::string("/var/lib/holmak/") + name;
        std::string text = harness::readFile(path);
        // An empty file is accepted; only one with content has to parse as an object.
        if (text.empty())
            continue;
        EXPECT_TRUE(json::parse(text, nullptr, false).is_object()) << name << ": " << text;
    }
    std::string cacheSize = harness::readFile("/var/lib/holmak/CacheSizeFile.json");
    if (!cacheSize.empty()) {
        EXPECT_EQ(json::parse(cacheSize, nullptr, false), json({{"writeCacheSize", 0}, {"readCacheRow", 1}}))
            << "the replay position after the replay";
    }
    expectNoValidationFailures();
}

void OfflineStation::chargeOffline(const std::string &card)
{
    // Starts already stored are counted first: with one in the store, the wait below is for a
    // second, so the old one cannot pass for this card's.
    size_t starts = 0;
    for (const StoredFrame &frame : storedFrames())
        starts += frame.action == "StartTransaction";
    station.agent.plugIn();
    size_t agentFrom = present(card);
    auto response = authorizationResponse(agentFrom, answerTimeout);
    ASSERT_TRUE(response) << card << " not answered offline";
    ASSERT_EQ((*response)["status"], "Accepted") << card;
    station.agent.startCharging();
    ASSERT_TRUE(waitForStored("StartTransaction", starts + 1)) << "no StartTransaction stored for " << card;
}

// The test plays the board: the station accepts the card and asks for the stop, and only then does
// the agent report that charging has ended.
void OfflineStation::stopByCard(const std::string &card)
{
    size_t smartFrom = smart.frameCount();
    size_t agentFrom = present(card);
    auto response = authorizationResponse(agentFrom, answerTimeout);
    ASSERT_TRUE(response) << card;
    EXPECT_EQ((*response)["status"], "Accepted") << card;
    EXPECT_TRUE(stopCommand(smartFrom)) << "the same card stops charging";
    station.agent.stopCharging();
}

// SIGKILL cannot be caught, so the program gets no chance to tidy up. Waiting for the exit keeps
// the old process from overlapping with the next one.
void OfflineStation::killOcpp()
{
    ASSERT_EQ(kill(station.program.pid(), SIGKILL), 0);
    ASSERT_TRUE(station.program.waitForExit(5s));
}

// Starts the program alone. Unlike startStation it removes no file, so the new process finds the
// store as the old one left it.
void OfflineStation::restartOcpp()
{
    station.startProgram();
}

// The number of lines so far, to be passed to waitForLogAfter so that older lines do not match.
size_t OfflineStation::logMark() const
{
    return harness::lineCount(station.logFile);
}

bool OfflineStation::waitForLogAfter(const std::string &pattern, size_t fromLine,
                                     std::chrono::milliseconds timeout) const
{
    return harness::waitForLine(station.logFile, std::regex(pattern), timeout, fromLine).has_value();
}
