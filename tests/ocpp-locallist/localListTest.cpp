// The local list and the authorisation cache from the strict central system:
// SendLocalList goes whole to the smart-charging service and is answered with
// its status, GetLocalListVersion reads what the service keeps, ClearCache
// empties the station's own cache or says it could not. The stand-in service
// answers SendLocalList without writing locallist.db, so a test writes the
// list row itself where the service would.
#include "configStation.h"
#include "station_files.h"
#include "stationStores.h"

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char *const sendLocalListFile = "/var/lib/holmak/sendLocalListFile.json";
const char *const versionFile = "/var/lib/holmak/localListVersion.json";
const char *const cacheDb = "/var/lib/holmak/authocache.db";
const auto answerTimeout = 10s;

json entry(const std::string &idTag, const char *status)
{
    json item = {{"idTag", idTag}};
    if (status)
        item["idTagInfo"] = {{"status", status}};
    return item;
}

// The last CALL the station appended for the service.
json lastHandedOver()
{
    std::string text = harness::readFile(sendLocalListFile);
    size_t start = text.rfind("[2,\"");
    return start == std::string::npos ? json() : json::parse(text.substr(start), nullptr, false);
}

// Rows of the authorisation cache; -1 when it cannot be read.
int cachedRows()
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(cacheDb, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Cache", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class LocalList : public ConfigStation {
protected:
    std::string sendLocalList(int version, const char *updateType, const json &list)
    {
        json params = {{"listVersion", version}, {"updateType", updateType}};
        if (!list.is_null())
            params["localAuthorizationList"] = list;
        return result("SendLocalList", params).value("status", "<none>");
    }
    int listVersion() { return result("GetLocalListVersion", json::object()).value("listVersion", -999); }
    // The card is not decided by the station: it goes to the central system, which refuses it.
    void expectDecidedByTheCentralSystem(const std::string &card)
    {
        central.setIdTagStatus(card, "Invalid");
        size_t from = mark();
        size_t agentFrom = present(card);
        auto response = authorizationResponse(agentFrom, answerTimeout);
        ASSERT_TRUE(response) << card;
        EXPECT_EQ((*response)["status"], "Invalid") << card;
        EXPECT_EQ(calls("Authorize", from).size(), 1u) << card;
    }
};

}  // namespace

TEST_F(LocalList, SendLocalListIsAnsweredWithTheServicesStatus)
{
    startOnline();
    struct Served {
        int version;
        const char *updateType;
        json list;
    } served[] = {
        {3, "Full", json::array({entry("LISTED1", "Accepted"), entry("BLOCKED1", "Blocked")})},
        {4, "Differential", json::array({entry("LISTED2", "Accepted"), entry("BLOCKED1", nullptr)})},
        {5, "Full", json()},
    };
    for (const Served &s : served) {
        SCOPED_TRACE(s.version);
        size_t from = smart.frameCount();
        EXPECT_EQ(sendLocalList(s.version, s.updateType, s.list), "Accepted");
        EXPECT_TRUE(smart.waitFor(standins::receivedFrom("Smart", "SendLocalListMessage"), 1s, from));
    }

    // The service answers by hand: its status goes to the central system when
    // the schema knows it, else as Failed.
    smart.setAnswering(false);
    struct ByHand {
        const char *service;
        const char *answered;
    } byHand[] = {{"VersionMismatch", "VersionMismatch"}, {"Failed", "Failed"}, {"NotSupported", "NotSupported"},
                  {"Bogus", "Failed"}, {"Accepted", "Accepted"}};
    int version = 10;
    for (const ByHand &c : byHand) {
        SCOPED_TRACE(c.service);
        json params = {{"listVersion", version++}, {"updateType", "Differential"},
                       {"localAuthorizationList", json::array({entry("CARD\"Q", "Expired")})}};
        std::string tag = std::string("list-") + c.service;
        central.call("SendLocalList", params, tag);
        ASSERT_TRUE(eventually([&] {
            json call = lastHandedOver();
            return call.is_array() && call.size() == 4 && call[3] == params;
        })) << harness::readFile(sendLocalListFile);
        json call = lastHandedOver();
        EXPECT_EQ(call[0], 2);
        EXPECT_EQ(call[2], "SendLocalList");
        smart.sendToSmart(
            json({{"type", "sendLocalList"}, {"data", c.service}, {"empty", 0}, {"uniqueId", call[1]}}).dump());
        auto record = central.waitFor([&](const json &r) { return r.value("tag", "") == tag; }, answerTimeout);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["result"], json({{"status", c.answered}}));
    }
    expectNoValidationFailures();
}

TEST_F(LocalList, GetLocalListVersionReadsWhatTheServiceKeeps)
{
    std::remove(versionFile);
    startOnline();
    EXPECT_EQ(listVersion(), 0) << "no version file";
    struct Case {
        const char *file;     // nullptr: left as it is
        json list;            // sent first when not null (the service reports it empty or not)
        int answered;
    } cases[] = {
        {"{\"ListVersion\": 7}", json(), 7},
        {nullptr, json::array(), 0},  // emptied by a Full list: 0 whatever the file says
        {"{\"ListVersion\": 8}", json::array({entry("LISTED1", "Accepted")}), 8},
        {"{\"ListVersion\": 3000000000}", json(), 0},  // never wrapped
        {"{\"ListVersion\": ", json(), 0},
        {"", json(), 0},
    };
    int version = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(kept)");
        if (!c.list.is_null()) {
            EXPECT_EQ(sendLocalList(version++, "Full", c.list), "Accepted");
        }
        if (c.file)
            std::ofstream(versionFile, std::ios::trunc) << c.file;
        EXPECT_EQ(listVersion(), c.answered);
    }
    restartOcpp();
    std::ofstream(versionFile, std::ios::trunc) << "{\"ListVersion\": 9}";
    EXPECT_EQ(listVersion(), 9);
    expectNoValidationFailures();
}

TEST_F(LocalList, ClearCacheEmptiesTheCacheOrSaysItCouldNot)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationCacheEnabled", "TRUE"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "LocalPreAuthorize", "TRUE"}});
    struct Case {
        const char *state;
        const char *answered;
        int rowsAfter;
    } cases[] = {
        {"two cards", "Accepted", 0},
        {"empty", "Accepted", 0},
        {"locked by another program", "Rejected", 2},
        {"a folder in its place", "Rejected", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        std::string state = c.state;
        if (state == "a folder in its place") {
            std::remove(cacheDb);
            ASSERT_EQ(mkdir(cacheDb, 0755), 0);
        } else {
            writeAuthorizationCache(state == "empty" ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"CACHED1", "CACHED2"});
        }
        std::string status;
        if (state == "locked by another program") {
            DatabaseLock lock(cacheDb);
            status = result("ClearCache", json::object()).value("status", "<none>");
        } else {
            status = result("ClearCache", json::object()).value("status", "<none>");
        }
        EXPECT_EQ(status, c.answered);
        EXPECT_EQ(cachedRows(), c.rowsAfter);
        if (state == "a folder in its place") {
            ASSERT_EQ(rmdir(cacheDb), 0);
        }
    }

    // An emptied cache no longer lets a card in on its own: it goes to the central system.
    writeAuthorizationCache({"CACHED1"});
    EXPECT_EQ(result("ClearCache", json::object()).value("status", ""), "Accepted");
    expectDecidedByTheCentralSystem("CACHED1");
    expectNoValidationFailures();
}

TEST_F(LocalList, ACardOnTheSentListIsAcceptedByTheStationItself)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "LocalPreAuthorize", "TRUE"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "LocalAuthListEnabled", "TRUE"}});
    EXPECT_EQ(sendLocalList(1, "Full", json::array({entry("LISTED1", "Accepted")})), "Accepted");
    // What the service does with the list it took over.
    writeLocalList({"LISTED1"});

    expectDecidedByTheCentralSystem("OTHER1");  // off the list

    size_t listedFrom = mark();
    size_t smartFrom = smart.frameCount();
    size_t agentFrom = present("LISTED1");
    auto listed = authorizationResponse(agentFrom, answerTimeout);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, json({{"status", "Accepted"}, {"idTag", "LISTED1"}}));
    EXPECT_TRUE(smartCommand(smartFrom, 1, answerTimeout)) << "charging is started";
    EXPECT_TRUE(station.waitForLog("LocalPreAuthorize is called", 1s));
    EXPECT_TRUE(calls("Authorize", listedFrom).empty()) << "the listed card was sent to the central system";
    expectNoValidationFailures();
}
