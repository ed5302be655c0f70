/*
 * Plays the central system: it hands requests to the dispatcher and checks the result code, the
 * frames queued for sending and the values changed in the store and in the database. A handled
 * request normally queues its own answer. An unknown or malformed one queues nothing here and is
 * only reported by its code; the frame parser answers the caller, as one test shows through the
 * parser itself. Each test takes the queued frames out before the next request, so that every
 * answer can be matched to its cause.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bootNotification.h"
#include "centralSystemDispatcher.h"
#include "config/configKeyTable.h"
#include "config/configLoader.h"
#include "config/configStore.h"
#include "smartCharge/smartChargeLink.h"
#include "station/stationPaths.h"
#include "stores/authorizationCacheStore.h"
#include "ocppJFrameParser.h"
#include "dispatchStation.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "testStation.h"
#include "testSupport.h"

namespace {

class CentralSystemRequests : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        // The store is shared, so its lock is held for the write. It is released when SetUp()
        // returns, before any request is dispatched.
        std::lock_guard<std::recursive_mutex> guard(configStoreLock());
        configValues.connectionUrl = "ws://127.0.0.1:9000/ocpp/CP1";
    }
    // Dispatches one CALL as the frame parser hands it on.
    int dispatch(const std::string &action, const std::string &request, const char *uniqueId = "req-7")
    {
        // The two arguments are shaped differently. For GetConfiguration and {} the action is
        // passed with both its quotes, while the payload is GetConfiguration",{} without the
        // opening quote and without the closing bracket of the frame.
        std::string payload = action + "\"," + request;
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), payload.c_str(), uniqueId);
    }
    // The one answer queued, as JSON; null when none or several.
    nlohmann::json answer()
    {
        std::vector<std::string> frames = takeQueuedFrames();
        // EXPECT is used because an ASSERT cannot leave a function that returns a value. The
        // failure is recorded and the null result lets the caller stop or fail its comparison.
        EXPECT_EQ(frames.size(), 1u);
        return frames.size() == 1 ? nlohmann::json::parse(frames[0]) : nlohmann::json();
    }
};

}  // namespace

TEST_F(CentralSystemRequests, ActionsAreDispatchedByTheirExactName)
{
    struct Case {
        const char *action;
        const char *request;
        int result;
        // Compared as text and not as JSON, so member order and the absence of spaces are checked
        // too.
        const char *frame;  // nullptr: nothing queued
    } cases[] = {
        {"DataTransfer", "{\"vendorId\":\"other\",\"data\":\"x\"}", CALL_HANDLED, "[3,\"req-7\",{\"status\":\"Rejected\"}]"},
        {"GetConfiguration", "{\"key\":[\"HeartbeatInterval\"]}", CALL_HANDLED,
         "[3,\"req-7\",{\"configurationKey\":[{\"key\":\"HeartbeatInterval\",\"readonly\":false,\"value\":\"60\"}]}]"},
        {"getconfiguration", "{}", CALL_UNKNOWN_ACTION, nullptr},
        {"reset", "{\"type\":\"Soft\"}", CALL_UNKNOWN_ACTION, nullptr},
        {"ChangeConfiguration", "{\"key\":\"HeartbeatInterval\"}", CALL_MALFORMED, nullptr},
        {"GetConfiguration", "{\"key\":\"HeartbeatInterval\"}", CALL_MALFORMED, nullptr},
    };
    // Action names are case-sensitive: "getconfiguration" is unknown. A known action with a
    // missing value, or with a key that is a string instead of an array, is malformed; in both
    // situations nothing may be queued, or the parser's error would be a second answer.
    for (const Case &c : cases) {
        EXPECT_EQ(dispatch(c.action, c.request), c.result) << c.action << c.request;
        std::vector<std::string> frames = takeQueuedFrames();
        if (c.frame) {
            EXPECT_EQ(frames, std::vector<std::string>({c.frame})) << c.action;
        } else {
            EXPECT_TRUE(frames.empty()) << c.action << c.request;
        }
    }
}

TEST_F(CentralSystemRequests, ParserAnswersWhatNoHandlerTakes)
{
    // Connects the real dispatcher to the parser, so whole frames can be given in. The unknown
    // action "reset" must then come back as a NotImplemented error, and the valid change must
    // reach the store.
    registerCentralSystemDispatcher();
    parseOcppJFrame("[2,\"u-9\",\"reset\",{\"type\":\"Hard\"}]");
    std::vector<std::string> frames = takeQueuedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("\"NotImplemented\""), std::string::npos) << frames[0];
    parseOcppJFrame("[2,\"u-10\",\"ChangeConfiguration\",{\"key\":\"ResetRetries\",\"value\":\"5\"}]");
    frames = takeQueuedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(frames[0])[2]["status"], "Accepted");
    EXPECT_EQ(configText(ConfigKey::ResetRetries), "5");
    // The hook is global to the process; it is cleared so that later tests do not reach this
    // dispatcher through the parser.
    setCentralSystemCallDispatcher(nullptr);
}

TEST_F(CentralSystemRequests, NamedKeysAreReportedWithTheUnknownOnes)
{
    // The password is set to a real text here so that the empty value expected for
    // AuthorizationKey shows it being withheld and not merely missing.
    setConfigText(ConfigKey::AuthorizationKey, "secret");
    setConfigText(ConfigKey::StopTxnSampledData, "Voltage");
    setConfigText(ConfigKey::StopTxnSampledDataMaxLength, "5");
    // Key names, unlike action names, are matched without regard to case. Two spellings of one key
    // give a single entry under the table's spelling. A mere beginning such as "Heartbeat" does
    // not match and is returned as unknown, in the spelling asked for.
    struct Case {
        const char *keys;
        const char *configurationKey;  // the expected array
        const char *unknownKey;        // nullptr: no such member
    } cases[] = {
        {"[\"ConnectionTimeOut\",\"HeartbeatInterval\"]",
         R"([{"key":"ConnectionTimeOut","readonly":false,"value":"30"},{"key":"HeartbeatInterval","readonly":false,"value":"60"}])",
         nullptr},
        {"[\"heartbeatinterval\",\"HEARTBEATINTERVAL\"]", R"([{"key":"HeartbeatInterval","readonly":false,"value":"60"}])",
         nullptr},
        {"[\"Heartbeat\"]", "[]", R"(["Heartbeat"])"},
        {"[\"StopTxnSampledData\",\"StopTxnSampledDataMaxLength\"]",
         R"([{"key":"StopTxnSampledData","readonly":false,"value":"Voltage"},{"key":"StopTxnSampledDataMaxLength","readonly":true,"value":"5"}])",
         nullptr},
        {"[\"AuthorizationKey\"]", R"([{"key":"AuthorizationKey","readonly":false,"value":""}])", nullptr},
        {"[\"TemporarySwitchoverTime\",\"NoSuchKey\"]", "[]", R"(["TemporarySwitchoverTime","NoSuchKey"])"},
        {"[\"ConnectionURL\"]", R"([{"key":"ConnectionURL","readonly":false,"value":"ws://127.0.0.1:9000/ocpp/CP1"}])",
         nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dispatch("GetConfiguration", std::string("{\"key\":") + c.keys + "}"), CALL_HANDLED) << c.keys;
        nlohmann::json got = answer();
        ASSERT_TRUE(got.is_array()) << c.keys;
        EXPECT_EQ(got[1], "req-7");
        // The comparison as JSON ignores the order of members in an object but not the order of
        // the array, so the entries must also follow each other as expected.
        EXPECT_EQ(got[2]["configurationKey"], nlohmann::json::parse(c.configurationKey)) << c.keys;
        if (c.unknownKey) {
            EXPECT_EQ(got[2]["unknownKey"], nlohmann::json::parse(c.unknownKey)) << c.keys;
        } else {
            EXPECT_FALSE(got[2].contains("unknownKey")) << c.keys;
        }
    }
}

TEST_F(CentralSystemRequests, EveryKeyInTableOrder)
{
    // No key member, an empty array and null all ask for the whole table. That answer is written
    // with line breaks, whereas the answer to a named key is compact.
    for (const char *request : {"{}", "{\"key\":[]}", "{\"key\":null}"}) {
        EXPECT_EQ(dispatch("GetConfiguration", request), CALL_HANDLED) << request;
        std::vector<std::string> frames = takeQueuedFrames();
        ASSERT_EQ(frames.size(), 1u) << request;
        EXPECT_NE(frames[0].find("\n"), std::string::npos) << "pretty form";
        nlohmann::json keys = nlohmann::json::parse(frames[0])[2]["configurationKey"];
        ASSERT_EQ(keys.size(), static_cast<size_t>(configurationKeyCount)) << request;
        for (int i = 0; i < configurationKeyCount; i++) {
            // Entry i must be row i of the table; the answer is neither sorted nor shortened.
            EXPECT_EQ(keys[i]["key"], configurationKeyTable[i].name);
            EXPECT_EQ(keys[i]["readonly"], configurationKeyTable[i].readonly);
            EXPECT_TRUE(keys[i]["value"].is_string());
        }
    }
}

TEST_F(CentralSystemRequests, LongValuesStillFitOneAnswer)
{
    {
        // The block ends before the dispatch, so the lock is not held while the request is
        // handled.
        std::lock_guard<std::recursive_mutex> guard(configStoreLock());
        configValues.connectionUrl = "ws://" + std::string(1000, 'h') + "/CP1";
    }
    std::string list = "Energy.Active.Import.Register,Voltage,Current.Import,Current.Offered,Power.Offered";
    // The right side is built from the old list before it is appended, so the 82 characters become
    // three copies with two commas, 248 in all.
    list += "," + list + "," + list;
    setConfigText(ConfigKey::MeterValuesSampledData, list);
    setConfigText(ConfigKey::StopTxnSampledData, list);
    EXPECT_EQ(dispatch("GetConfiguration", "{}"), CALL_HANDLED);
    std::vector<std::string> frames = takeQueuedFrames();
    ASSERT_EQ(frames.size(), 1u);
    // The answer must stay within one outgoing frame and still be complete JSON with every key.
    // That is possible because long values are cut: the URL has 5 + 1000 + 4 = 1009 characters and
    // is reported with 500.
    EXPECT_LE(frames[0].size(), static_cast<size_t>(OUTGOING_FRAME_MAX));
    nlohmann::json keys = nlohmann::json::parse(frames[0])[2]["configurationKey"];
    ASSERT_EQ(keys.size(), static_cast<size_t>(configurationKeyCount));
    EXPECT_EQ(keys[static_cast<int>(ConfigKey::ConnectionURL)]["value"].get<std::string>().size(), 500u);
}

TEST_F(CentralSystemRequests, RequestTooLargeToReadIsMalformed)
{
    std::string keys;
    // Each name is valid and the JSON is well formed, so only the size can be the reason for the
    // refusal: 130 names of 19 characters with their quotes and 129 commas make 2599 characters.
    // The request is refused as a whole, not answered in part.
    for (int i = 0; i < 130; i++)
        keys += std::string(keys.empty() ? "" : ",") + "\"HeartbeatInterval\"";
    EXPECT_EQ(dispatch("GetConfiguration", "{\"key\":[" + keys + "]}"), CALL_MALFORMED);
    EXPECT_TRUE(takeQueuedFrames().empty());
}

TEST_F(CentralSystemRequests, ChangedValueIsTheTextItsEscapesStandFor)
{
    struct Case {
        const char *request;
        int result;
        const char *status;   // nullptr: no answer
        const char *stored;   // FreeModeRFID afterwards
    } cases[] = {
        {"{\"key\":\"FreeModeRFID\",\"value\":\"\\u0041B\\\"C\"}", CALL_HANDLED, "Accepted", "AB\"C"},
        {"{\"key\":\"Free\\u004dodeRFID\",\"value\":\"\\u00e7\"}", CALL_HANDLED, "Accepted", "\xc3\xa7"},
        {"{\"key\":\"FreeModeRFID\",\"value\":\"A\\u0000B\"}", CALL_MALFORMED, nullptr, "\xc3\xa7"},
        {"{\"key\":\"FreeModeRFID\",\"value\":\"\\ud800\"}", CALL_MALFORMED, nullptr, "\xc3\xa7"},
        {"{\"key\":\"FreeModeRFID\",\"value\":5}", CALL_MALFORMED, nullptr, "\xc3\xa7"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dispatch("ChangeConfiguration", c.request), c.result) << c.request;
        std::vector<std::string> frames = takeQueuedFrames();
        if (c.status) {
            ASSERT_EQ(frames.size(), 1u) << c.request;
            EXPECT_EQ(nlohmann::json::parse(frames[0])[2]["status"], c.status) << c.request;
        } else {
            EXPECT_TRUE(frames.empty()) << c.request;
        }
        EXPECT_EQ(configText(ConfigKey::FreeModeRFID), c.stored) << c.request;
        // The database is checked after refusals as well, since a value written there before the
        // check would come back at the next load.
        EXPECT_EQ(queryText(webconfig, "SELECT FreeModeRFID FROM ocppConfigurations WHERE rowid = 1"), c.stored);
    }
}

TEST_F(CentralSystemRequests, BootIntervalKeepsTheHeartbeatLimit)
{
    const struct {
        int interval;
        const char *kept;
    } cases[] = {{300, "300"}, {100000, "300"}, {86500, "86500"}};
    for (const auto &c : cases) {
        nlohmann::json answer = {{"status", "Accepted"}, {"interval", c.interval}};
        parseBootNotificationResponse(answer.dump().c_str());
        // Discards whatever handling the answer queued; only the stored interval matters here.
        takeQueuedFrames();
        EXPECT_EQ(configText(ConfigKey::HeartbeatInterval), c.kept) << c.interval;
        EXPECT_EQ(queryText(webconfig, "SELECT HeartbeatInterval FROM ocppConfigurations WHERE rowid = 1"), c.kept);
    }
}

TEST_F(CentralSystemRequests, LocalListAndCacheRequests)
{
    captureSmartFrames();
    const std::string listFile = stationPaths().holmakDir + "/sendLocalListFile.json";
    const std::string versionFile = stationPaths().holmakDir + "/localListVersion.json";
    // Kept as a separate text because the same characters must later be found in the list file.
    const std::string list = "{\"listVersion\":7,\"updateType\":\"Full\",\"localAuthorizationList\":[" +
                             std::string("{\"idTag\":\"04A1\",\"idTagInfo\":{\"status\":\"Accepted\"}}") + "]}";
    struct Case {
        const char *action;
        std::string request;
        int result;
        const char *answer;  // the frame queued, "" for none
        size_t smartFrames;  // messages to the smart-charging service
    } cases[] = {
        // Answered by the service's reply, not here.
        {"SendLocalList", list, CALL_HANDLED, "", 1},
        {"SendLocalList", "{\"listVersion\":\"7\",\"updateType\":\"Full\"}", CALL_MALFORMED, "", 0},
        {"SendLocalList", "{\"updateType\":\"Full\"}", CALL_MALFORMED, "", 0},
        {"SendLocalList", "[1]", CALL_MALFORMED, "", 0},
        {"GetLocalListVersion", "{}", CALL_HANDLED, "[3,\"req-7\",{\"listVersion\":0}]", 0},
        {"GetLocalListVersion", "\"x\"", CALL_MALFORMED, "", 0},
        {"ClearCache", "{}", CALL_HANDLED, "[3,\"req-7\",{\"status\":\"Accepted\"}]", 0},
        {"ClearCache", "5", CALL_MALFORMED, "", 0},
    };
    createAuthorizationCacheTable();
    // The entry gives ClearCache something to remove; after the loop a lookup of 04A1 must return
    // 0.
    insertAuthorizationCache("04A1");
    for (const Case &c : cases) {
        EXPECT_EQ(dispatch(c.action, c.request), c.result) << c.action << c.request;
        std::vector<std::string> frames = takeQueuedFrames();
        if (*c.answer) {
            ASSERT_EQ(frames.size(), 1u) << c.action << c.request;
            EXPECT_EQ(nlohmann::json::parse(frames[0]), nlohmann::json::parse(c.answer)) << c.action;
        } else {
            EXPECT_TRUE(frames.empty()) << c.action << c.request;
        }
        // The message to the service carries only its type. The list itself travels through the
        // file, which must hold the complete call with its unique id.
        std::vector<std::string> smart = takeSmartFrames();
        EXPECT_EQ(smart.size(), c.smartFrames) << c.action << c.request;
        for (const std::string &frame : smart)
            EXPECT_EQ(nlohmann::json::parse(frame), nlohmann::json({{"type", "SendLocalListMessage"}}));
    }
    EXPECT_NE(readFile(listFile).find("[2,\"req-7\",\"SendLocalList\"," + list + "]"), std::string::npos)
        << readFile(listFile);
    EXPECT_EQ(lookupAuthorizationCache("04A1"), 0);

    // The version file counts unless the service reported the list empty.
    writeFile(versionFile, "{\"ListVersion\": 7}");
    const struct {
        int empty;
        int version;
    } versions[] = {{0, 7}, {1, 0}};
    for (const auto &v : versions) {
        // The service's reply carries the empty flag, and that flag decides whether the version
        // file is used: with 0 the answer is 7, with 1 it is 0 although the file still says 7.
        parseSmartMessage(("{\"type\":\"sendLocalList\",\"data\":\"Accepted\",\"empty\":" + std::to_string(v.empty) + "}").c_str());
        EXPECT_EQ(dispatch("GetLocalListVersion", "{}"), CALL_HANDLED);
        EXPECT_EQ(answer(), nlohmann::json::parse("[3,\"req-7\",{\"listVersion\":" + std::to_string(v.version) + "}]"));
    }
    // A version no answer can carry, or none a list can have, is answered 0, never wrapped.
    parseSmartMessage("{\"type\":\"sendLocalList\",\"data\":\"Accepted\",\"empty\":0}");
    for (const char *file : {"{\"ListVersion\": 2147483647}", "{\"ListVersion\": 3000000000}",
                             "{\"ListVersion\": 99999999999999999999}", "{\"ListVersion\": -1}"}) {
        writeFile(versionFile, file);
        EXPECT_EQ(dispatch("GetLocalListVersion", "{}"), CALL_HANDLED);
        // 2147483647 is the largest 32-bit signed integer and the only one of the four to be
        // passed on. 3000000000 wrapped to 32 bits would appear as -1294967296; it must give 0
        // instead.
        long long expected = std::string(file).find("2147483647") != std::string::npos ? 2147483647 : 0;
        EXPECT_EQ(answer(), nlohmann::json::parse("[3,\"req-7\",{\"listVersion\":" + std::to_string(expected) + "}]"))
            << file;
    }

    // A cache that cannot be emptied is not reported empty.
    unlink((stationPaths().holmakDir + "/authocache.db").c_str());
    // A directory under the database's name cannot be opened as a database, which forces the
    // failure. The file has to be unlinked first because mkdir() fails on an existing name.
    mkdir((stationPaths().holmakDir + "/authocache.db").c_str(), 0700);
    EXPECT_EQ(dispatch("ClearCache", "{}"), CALL_HANDLED);
    EXPECT_EQ(answer(), nlohmann::json::parse("[3,\"req-7\",{\"status\":\"Rejected\"}]"));
    // Removes the directory again so that the name is free for a database file.
    rmdir((stationPaths().holmakDir + "/authocache.db").c_str());
}
