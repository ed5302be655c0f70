// The station's own answers while offline, the offline store they fill, the
// offline Authorize and the power-loss decision and stop.
#include "testStation.h"

#include "bus/busInbound.h"
#include "config/configStore.h"
#include "offline/offlineAnswers.h"
#include "offline/offlineAuthorize.h"
#include "offline/offlineReplay.h"
#include "callResultRouter.h"
#include "link/senderRingBuffer.h"
#include "stateFiles/cacheSizeFile.h"
#include "stateFiles/offlineStartTxnIdFile.h"
#include "stores/offlineReplayCursor.h"
#include "offline/powerLossRecovery.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "startup/startup.h"
#include "stores/authorizationCacheStore.h"
#include "stores/offlineMessageStore.h"
#include "stores/offlineQueueState.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Kept outside the fixture because the router lambda in SetUp has no capture and can reach only
// such a variable.
std::vector<std::string> answers;  // "<unique id> <payload>" of every local answer

// Every test starts offline with an empty store, the five flags off, LISTED in the local list and
// CACHED in the authorization cache. Answers, routing frames and smart-charging frames are
// captured instead of sent, so a test drives a handler and then compares what was captured.
class Offline : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        resetRecords(1);
        installFakeSeams();
        captureRoutingFrames();
        captureSmartFrames();
        for (ConfigKey key : {ConfigKey::LocalAuthorizeOffline, ConfigKey::AuthorizationCacheEnabled,
                              ConfigKey::AllowOfflineTxForUnknownId, ConfigKey::FreeModeActive,
                              ConfigKey::ContinueChargingAfterPowerLoss})
            setConfigFlag(key, false);
        webSocketLinkState.ws_established = 0;
        // Next row 1 with last row 0 is the position of an empty store.
        offlineQueueState.cache_row_number = 1;
        offlineQueueState.cache_last_row_id = 0;
        noteReplayedFrameId(std::string());  // no replayed frame from an earlier test
        answers.clear();
        // Parsing and dumping again drops spacing and sorts the keys by name, so the expected
        // texts must be compact with sorted keys. A payload that is not JSON throws here.
        setCallResultRouter([](const char *uniqueId, const char *payload) {
            answers.push_back(std::string(uniqueId) + " " + json::parse(payload).dump());
        });
        // The tables must exist before a test stores a frame and before CACHED is inserted below.
        createOfflineMessageTable();
        execSql(root + "/holmak/locallist.db",
                "CREATE TABLE LocalList(idTag TEXT, status TEXT, expiryDate TEXT);"
                "INSERT INTO LocalList VALUES('LISTED','Accepted',NULL);");
        createAuthorizationCacheTable();
        insertAuthorizationCache("CACHED");
    }
    void TearDown() override
    {
        setCallResultRouter(nullptr);
        StationTree::TearDown();
    }

    // Reads from row 1 to the last row id whatever the replay position is, and leaves out rows
    // that cannot be read. With a last row id of 0 the result is empty.
    std::vector<std::string> storedFrames()
    {
        std::vector<std::string> frames;
        std::string frame;
        for (int row = 1; row <= offlineQueueState.cache_last_row_id; row++)
            if (readOfflineMessage(row, frame))
                frames.push_back(frame);
        return frames;
    }

    // The bus messages sent, as their types ("command" with its id and payload).
    std::string busSent()
    {
        // Joins the items with ", " in the order sent. A command shows as "command 19/11", its id
        // and payload; another type is followed by its data value when it has one.
        std::string text;
        for (const std::string &frame : takeRoutingFrames()) {
            json message = json::parse(frame);
            std::string item = message["type"];
            if (item == "command")
                item += " " + message["data"]["commandId"].dump() + "/" + message["data"]["payload"].dump();
            else if (message.contains("data") && message["data"].contains("value"))
                item += " " + message["data"]["value"].get<std::string>();
            text += (text.empty() ? "" : ", ") + item;
        }
        return text;
    }
};

}  // namespace

// The cases share one store and run in order: the start is answered with the local transaction id
// 1, which the meter and stop frames then carry. Only those three are stored; status frames get an
// empty answer, and the rest get none.
TEST_F(Offline, EachFrameGetsItsLocalAnswerAndTransactionFramesAreStored)
{
    struct Case {
        const char *frame;
        const char *answer;  // "" when none
        bool stored;
    } cases[] = {
        {R"([2,"a1","StartTransaction",{"connectorId":1,"idTag":"CARD1","meterStart":0,"timestamp":"2026-01-01T00:00:00Z"}])",
         R"(a1 {"status":"Accepted","transactionId":1})", true},
        {R"([2,"a2","MeterValues",{"connectorId":1,"transactionId":1,"meterValue":[]}])", "a2 {}", true},
        {R"([2,"a3","StopTransaction",{"transactionId":1,"meterStop":10,"timestamp":"2026-01-01T01:00:00Z"}])",
         R"(a3 {"status":"Accepted"})", true},
        {R"([2,"a4","StatusNotification",{"connectorId":1,"errorCode":"NoError","status":"Charging"}])", "a4 {}", false},
        {R"([2,"a5","DiagnosticsStatusNotification",{"status":"Idle"}])", "a5 {}", false},
        {R"([2,"a6","FirmwareStatusNotification",{"status":"Idle"}])", "a6 {}", false},
        {R"([2,"a7","Heartbeat",{}])", "", false},
        {R"([2,"a8","BootNotification",{"chargePointModel":"M","chargePointVendor":"V"}])", "", false},
        {R"([3,"a9",{}])", "", false},
        {R"([2,"a10","StartTransaction")", "", false},  // cut short: not a frame
    };
    std::vector<std::string> expectedStore;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        answers.clear();
        offlineMessagegHandler(c.frame);
        // An empty string has '\0' as its first character, which is how the table says that no
        // answer may come.
        if (c.answer[0])
            EXPECT_EQ(answers, std::vector<std::string>{c.answer});
        else
            EXPECT_TRUE(answers.empty());
        if (c.stored)
            expectedStore.push_back(c.frame);
    }
    // In the order they came, whole, and the cache-size file follows the last row.
    EXPECT_EQ(storedFrames(), expectedStore);
    // Three rows were written and none replayed, so the read position is still 1.
    json size = json::parse(readFile(root + "/holmak/CacheSizeFile.json"));
    EXPECT_EQ(size, json::parse(R"({"writeCacheSize":3,"readCacheRow":1})"));
}

TEST_F(Offline, LongTransactionDataIsStoredWhole)
{
    // 40 samples of 119 characters, 39 commas and two brackets make 4801 characters.
    std::string data = "[";
    for (int sample = 0; sample < 40; sample++)
        data += std::string(sample ? "," : "") +
                R"({"timestamp":"2026-01-01T00:00:00Z","sampledValue":[{"value":"230.0","measurand":"Voltage","phase":"L1-N","unit":"V"}]})";
    data += "]";
    std::string frame = R"([2,"long","StopTransaction",{"transactionId":1,"meterStop":10,"timestamp":"2026-01-01T01:00:00Z","transactionData":)" +
                        data + "}]";
    // Stops the test if the sample is ever shortened to where it no longer shows that long data
    // survives.
    ASSERT_GT(data.size(), 4096u);
    offlineMessagegHandler(frame.c_str());
    EXPECT_EQ(storedFrames(), std::vector<std::string>{frame});
}

// The rules are tried in order: unknown ids allowed, then the local list, then the cache. Invalid
// comes only after the enabled lookups have all missed. With all three off there is no answer, and
// the bus is told NoConnection instead.
TEST_F(Offline, AuthorizeGetsExactlyOneAnswer)
{
    struct Case {
        bool allowUnknown, localList, cache;
        const char *idTag;
        const char *answer;  // status of the one answer, "" when none
        const char *bus;
    } cases[] = {
        {true, false, false, "UNKNOWN", "Accepted", ""},
        {true, true, true, "UNKNOWN", "Accepted", ""},       // the first rule decides, no Invalid after it
        {false, true, false, "LISTED", "Accepted", ""},
        {false, true, false, "UNKNOWN", "Invalid", ""},
        {false, true, true, "CACHED", "Accepted", ""},      // not in the list, but in the cache
        {false, false, true, "CACHED", "Accepted", ""},
        {false, false, true, "LISTED", "Invalid", ""},
        {false, true, true, "UNKNOWN", "Invalid", ""},
        {false, false, false, "LISTED", "", "command 19/11, rfidAuthentication NoConnection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.idTag) + " " + std::to_string(c.allowUnknown) + std::to_string(c.localList) +
                     std::to_string(c.cache));
        // All three flags are written in each case because SetUp runs once for the whole table; a
        // flag left on would decide the next case.
        setConfigFlag(ConfigKey::AllowOfflineTxForUnknownId, c.allowUnknown);
        setConfigFlag(ConfigKey::LocalAuthorizeOffline, c.localList);
        setConfigFlag(ConfigKey::AuthorizationCacheEnabled, c.cache);
        answers.clear();
        // Throws away what came before, so busSent() below covers this case alone.
        takeRoutingFrames();
        std::string frame = std::string(R"([2,"au","Authorize",{"idTag":")") + c.idTag + "\"}]";
        offlineMessagegHandler(frame.c_str());
        if (c.answer[0])
            EXPECT_EQ(answers, std::vector<std::string>{std::string(R"(au {"idTagInfo":{"status":")") + c.answer +
                                                        "\"}}"});
        else
            EXPECT_TRUE(answers.empty());
        EXPECT_EQ(busSent(), c.bus);
    }
    // An Authorize is answered at once and leaves nothing to replay, whichever rule decided.
    EXPECT_TRUE(storedFrames().empty());
}

// With the flags off, this frame would send the two bus messages of the last case above;
// authorize_flag at 1 keeps them back.
TEST_F(Offline, NoConnectionIsNotReportedDuringARunningTransaction)
{
    transactionState.authorize_flag = 1;
    offlineMessagegHandler(R"([2,"au","Authorize",{"idTag":"CARD1"}])");
    EXPECT_EQ(busSent(), "");
}

// Needs no fixture, since the decision depends only on the inputs passed in. Pilot state -1 is not
// treated as a missing vehicle: with continuing on it resumes, while 0 does not. Free mode turns
// the charging stop of state 5 into a plain stop, but does not hold back a charging resume.
TEST(PowerLoss, Decision)
{
    struct Case {
        bool continueCharging;
        int pilotState;
        bool freeMode;
        bool linkUp;
        PowerLossOutcome outcome;
    } cases[] = {
        // Not continued: the transaction is always closed; a vehicle still charging is stopped.
        {false, -1, false, false, POWER_LOSS_STOP},
        {false, 0, false, true, POWER_LOSS_STOP},
        {false, 2, false, false, POWER_LOSS_STOP},
        {false, 3, false, false, POWER_LOSS_STOP_CHARGING},
        {false, 7, false, true, POWER_LOSS_STOP_CHARGING},
        {false, 5, true, false, POWER_LOSS_STOP},
        // Continued: resumed while a vehicle is there; without one closed unless the link is up.
        {true, -1, false, false, POWER_LOSS_RESUME},
        {true, 2, false, true, POWER_LOSS_RESUME},
        {true, 3, false, false, POWER_LOSS_RESUME_CHARGING},
        {true, 5, true, true, POWER_LOSS_RESUME_CHARGING},
        {true, 0, false, false, POWER_LOSS_STOP},
        {true, 0, true, false, POWER_LOSS_STOP},
        {true, 0, false, true, POWER_LOSS_NOTHING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.continueCharging) + " pilot " + std::to_string(c.pilotState) + " free " +
                     std::to_string(c.freeMode) + " link " + std::to_string(c.linkUp));
        PowerLossInputs inputs;
        inputs.continueCharging = c.continueCharging;
        inputs.pilotState = c.pilotState;
        inputs.freeMode = c.freeMode;
        inputs.linkEstablished = c.linkUp;
        EXPECT_EQ(decidePowerLoss(inputs), c.outcome);
    }
}

// Recovery must restore the id and card from the record, not hand out a new local id. The
// smart-charging command 1 is expected for pilot states -1 and 2, and none for 3.
TEST_F(Offline, AResumedTransactionTakesTheRecordsIdAndCard)
{
    struct Case {
        int pilotState;
        const char *smart;  // smart-charging commands sent
    } cases[] = {{-1, "1"}, {2, "1"}, {3, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pilotState);
        // Clears the transaction that the previous case resumed, so the checks below cannot pass
        // on old values.
        resetRecords(1);
        setConfigFlag(ConfigKey::ContinueChargingAfterPowerLoss, true);
        connectorState.pilotState = c.pilotState;
        // Empties the capture, so that the commands joined below come from this recovery only.
        takeSmartFrames();
        writeFile(root + "/holmak/powerOffParametersFile1.json",
                  R"({"Idtag":"ABCDEFGHIJ0123456789","TransactionId":4711,"CurrentTime":"2026-01-01T00:00:00Z","TotalEnergy":"1234","Offline":0})");
        recoverAfterPowerLoss();
        EXPECT_EQ(transactionState.starttransaction_transactionId, 4711);
        EXPECT_STREQ(transactionState.cardIdTag, "ABCDEFGHIJ0123456789");
        EXPECT_EQ(transactionState.transactionStarted, 1);
        EXPECT_EQ(transactionState.resumedTransaction, 1);
        EXPECT_EQ(transactionState.authorize_flag, 1);
        std::string smart;
        for (const std::string &frame : takeSmartFrames())
            smart += json::parse(frame)["data"]["commandId"].dump();
        EXPECT_EQ(smart, c.smart);
        // The transaction goes on, so no StopTransaction may be waiting for the replay.
        EXPECT_TRUE(storedFrames().empty());
    }
}

// The record is empty, cut short, not JSON, or valid JSON without a TransactionId. Each must leave
// the id at -1 and no transaction started, even with continuing switched on.
TEST_F(Offline, ABadPowerLossRecordResumesNothing)
{
    setConfigFlag(ConfigKey::ContinueChargingAfterPowerLoss, true);
    for (const char *text : {"", "{\"Idtag\":\"CARD", "not json", R"({"Idtag":"CARD1","CurrentTime":"x"})"}) {
        SCOPED_TRACE(text);
        resetRecords(1);
        writeFile(root + "/holmak/powerOffParametersFile1.json", text);
        recoverAfterPowerLoss();
        EXPECT_EQ(transactionState.transactionStarted, 0);
        EXPECT_EQ(transactionState.starttransaction_transactionId, -1);
        EXPECT_TRUE(takeSmartFrames().empty());
        EXPECT_TRUE(storedFrames().empty());
    }
}

// The stop is built from the record alone: TransactionId, Idtag, CurrentTime as the timestamp and
// TotalEnergy as meterStop. It goes into the offline store, where the replay picks it up later.
TEST_F(Offline, WithoutContinueChargingTheRecordedTransactionIsStoppedForTheReplay)
{
    struct Case {
        int pilotState;
        const char *smart;  // smart-charging commands sent: a charging vehicle is stopped as well
    } cases[] = {{0, ""}, {2, ""}, {3, "2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pilotState);
        resetRecords(1);
        // The store is not emptied between cases and grows by one stop each time, so the check
        // compares against the count before.
        size_t storedBefore = storedFrames().size();
        connectorState.pilotState = c.pilotState;
        takeSmartFrames();
        std::string record = root + "/holmak/powerOffParametersFile1.json";
        writeFile(record,
                  R"({"Idtag":"CARD1","TransactionId":4711,"CurrentTime":"2026-01-01T00:00:00Z","TotalEnergy":"1234","Offline":0})");
        recoverAfterPowerLoss();
        std::string smart;
        for (const std::string &frame : takeSmartFrames())
            smart += json::parse(frame)["data"]["commandId"].dump();
        EXPECT_EQ(smart, c.smart);
        EXPECT_EQ(transactionState.transactionStarted, 0);
        std::vector<std::string> stored = storedFrames();
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(stored.size(), storedBefore + 1);
        json frame = json::parse(stored.back());
        EXPECT_EQ(frame[2], "StopTransaction");
        EXPECT_EQ(frame[3]["transactionId"], 4711);
        // The record holds the energy as the text "1234"; the frame must carry a number, as a JSON
        // string would not compare equal.
        EXPECT_EQ(frame[3]["meterStop"], 1234);
        EXPECT_EQ(frame[3]["timestamp"], "2026-01-01T00:00:00Z");
        EXPECT_EQ(frame[3]["reason"], "PowerLoss");
        EXPECT_EQ(frame[3]["idTag"], "CARD1");
        EXPECT_FALSE(std::ifstream(record).good()) << "the record goes once its stop is stored";
    }
}

// Both files have the form of a bus message with a type, and reading them must fill the same
// identity fields.
TEST_F(Offline, MeterFilesReachTheBusHandler)
{
    writeFile(root + "/holmak/midSerialNo", R"({"type":"midInfo","serialNo":"M123"})");
    writeFile(root + "/holmak/factorySettings.json", R"({"type":"factorySettings","meterType":"MID3"})");
    readMidSerialNumberFile();
    readFactorySettingsFile();
    EXPECT_STREQ(stationBusIdentity.midSerialNumber, "M123");
    EXPECT_EQ(stationBusIdentity.midSerialReceived, 1);
    EXPECT_STREQ(stationBusIdentity.meterType, "MID3");
}

TEST_F(Offline, MissingMeterFilesChangeNothing)
{
    // Must exist before the two reads, or their messages would be missed.
    CapturedLog log;
    readMidSerialNumberFile();
    readFactorySettingsFile();
    std::string text = log.text();
    EXPECT_EQ(stationBusIdentity.midSerialReceived, 0);
    EXPECT_NE(text.find("midSerialNo file failed to open."), std::string::npos);
    EXPECT_NE(text.find("factorySettings file failed to open."), std::string::npos);
}

namespace {

// Takes stored frames through the replay. Frames go in through the offline handler while the link
// is down; then reconnect(), step() and answer() play the link, the sender and the central system
// by turns.
class Replay : public Offline {
protected:
    void SetUp() override
    {
        // The order matters: the base SetUp installs the recording router, and
        // registerCallResultRouter() below replaces it with the real one, so results act on the
        // transaction state.
        Offline::SetUp();
        initializeSenderRingBuffer();
        clearRequestIdSlots();
        registerCallResultRouter();
        removeOfflineStartTxnIdFile();
        // Clears the id and the in-flight marks of an earlier replay; a leftover mark could hold
        // back the first step or change a transaction id.
        offlineQueueState.offlineTxnId = 0;
        offlineQueueState.replayInOfflineTransaction = 0;
        offlineQueueState.replayRowInFlight = 0;
        offlineQueueState.replayedStartAwaitingAnswer = 0;
    }
    void TearDown() override
    {
        setCallResultRouter(nullptr);
        StationTree::TearDown();
    }
    // The replay needs the link up and the boot accepted. A finished replay sets replayIdle to 1,
    // so it is cleared here for rows stored since.
    void reconnect()
    {
        webSocketLinkState.ws_established = 1;
        bootHeartbeatState.bootAccepted = 1;
        offlineQueueState.replayIdle = 0;
    }
    // One replay step; the frame it queued, "" when none.
    json step()
    {
        // The ring is drained after every step, so a frame seen here was queued by this step. A
        // step that queues nothing gives a null json, which the tests check with is_null().
        replayOfflineCache();
        std::vector<OutgoingFrame> queued = drainSenderRing();
        if (queued.empty())
            return json();
        EXPECT_EQ(queued.size(), 1u);
        return json::parse(queued[0].text);
    }
    // Builds a result with the unique id of the call and feeds it to the parser as if received.
    // The call must be a frame that step() returned; indexing a null json throws.
    void answer(const json &call, const std::string &payload)
    {
        std::string frame = "[3,\"" + call[1].get<std::string>() + "\"," + payload + "]";
        parseOcppJFrame(frame.c_str());
    }
};

const char offlineStart[] =
    R"([2,"s1","StartTransaction",{"connectorId":1,"idTag":"ABCDEFGHIJ0123456789","meterStart":0,"timestamp":"2026-01-01T00:00:00Z"}])";
// Transaction id 1 is the one the station gives offline, so the replay has to tell it from a real
// id 1.
const char offlineMeter[] = R"([2,"m1","MeterValues",{"connectorId":1,"transactionId":1,"meterValue":[{"timestamp":"2026-01-01T00:10:00Z","sampledValue":[{"value":"5"}]}]}])";

// data is inserted as raw JSON and must be a complete value; when empty, the transactionData
// member is left out altogether.
std::string offlineStop(const std::string &data)
{
    return std::string(R"([2,"t1","StopTransaction",{"transactionId":1,"meterStop":900,"timestamp":"2026-01-01T01:00:00Z","reason":"Local","idTag":"ABCDEFGHIJ0123456789")") +
           (data.empty() ? "" : ",\"transactionData\":" + data) + "}]";
}

}  // namespace

TEST_F(Replay, AnOfflineTransactionLeavesInOrderWithTheGivenIdAndTheStoreEmpties)
{
    std::string data = "[";
    for (int sample = 0; sample < 30; sample++)
        data += std::string(sample ? "," : "") +
                R"({"timestamp":"2026-01-01T00:00:00Z","sampledValue":[{"value":"230.0","measurand":"Voltage","phase":"L2-N"}]})";
    data += "]";
    // The link is down in SetUp, so these three calls store rows 1 to 3.
    offlineMessagegHandler(offlineStart);
    offlineMessagegHandler(offlineMeter);
    offlineMessagegHandler(offlineStop(data).c_str());
    // Discards whatever is queued already; step() expects at most one frame in the ring.
    drainSenderRing();
    reconnect();

    json start = step();
    EXPECT_EQ(start, json::parse(offlineStart));
    EXPECT_TRUE(step().is_null()) << "nothing more before the start is answered";
    // 77 takes the place of the local id 1 in the rows that follow. It is also written to a file,
    // as checked below.
    answer(start, R"({"idTagInfo":{"status":"Accepted"},"transactionId":77})");
    EXPECT_EQ(transactionState.starttransaction_transactionId, 77);
    // Takes the first member's value, so the test does not depend on its name.
    EXPECT_EQ(json::parse(readFile(root + "/holmak/OfflineStartTxnIdFile.json")).begin().value(), 77);

    // The meter frame keeps its unique id; only the transaction id changes, from 1 to 77.
    json meter = step();
    EXPECT_EQ(meter[1], "m1");
    EXPECT_EQ(meter[3]["transactionId"], 77);
    EXPECT_EQ(meter[3]["meterValue"], json::parse(offlineMeter)[3]["meterValue"]);
    answer(meter, "{}");

    // The stop is built anew under another unique id, so each field is compared, including the 30
    // samples of transaction data.
    json stop = step();
    EXPECT_NE(stop[1], "t1") << "a fresh id";
    EXPECT_EQ(stop[3]["transactionId"], 77);
    EXPECT_EQ(stop[3]["meterStop"], 900);
    EXPECT_EQ(stop[3]["reason"], "Local");
    EXPECT_EQ(stop[3]["idTag"], "ABCDEFGHIJ0123456789");
    EXPECT_EQ(stop[3]["transactionData"], json::parse(data));
    answer(stop, R"({"idTagInfo":{"status":"Accepted"}})");
    // The saved id ends with the answered stop, so a later transaction cannot pick up 77.
    EXPECT_FALSE(fileExists(root + "/holmak/OfflineStartTxnIdFile.json"));

    // This step finds no row left. It sets the replay idle and puts the position back to row 1 of
    // an empty store.
    EXPECT_TRUE(step().is_null());
    EXPECT_EQ(offlineQueueState.replayIdle, 1);
    EXPECT_EQ(queryText(root + "/holmak/cache.db", "SELECT count(*) FROM Cache"), "0");
    EXPECT_EQ(json::parse(readFile(root + "/holmak/CacheSizeFile.json")),
              json::parse(R"({"writeCacheSize":0,"readCacheRow":1})"));
}

TEST_F(Replay, ARowStaysUntilAnsweredAndIsSentAgainAfterALostLink)
{
    offlineMessagegHandler(offlineStart);
    offlineMessagegHandler(offlineMeter);
    drainSenderRing();
    reconnect();
    json start = step();
    // The link drops before the answer: the frame meets no connection again.
    replayedRowLost();
    webSocketLinkState.ws_established = 0;
    answers.clear();
    // The unsent frame comes back through the offline handler, as a new one would. It must be
    // known as a replayed frame: its row is still stored, and a second copy would be sent twice.
    offlineMessagegHandler(start.dump().c_str());
    EXPECT_EQ(queryText(root + "/holmak/cache.db", "SELECT count(*) FROM Cache"), "2") << "not stored twice";
    EXPECT_EQ(transactionState.starttransaction_transactionId, -1) << "no local answer for a replayed frame";

    reconnect();
    // A row is removed only once it is answered, so the replay starts again at the unanswered
    // start.
    EXPECT_EQ(step(), json::parse(offlineStart)) << "the same row, the same id";
}

TEST_F(Replay, FramesOfAnOnlineTransactionKeepTheirId1)
{
    // Started online with id 1, then the link went: no stored start precedes these.
    offlineMessagegHandler(offlineMeter);
    offlineMessagegHandler(offlineStop("").c_str());
    drainSenderRing();
    // An id left from another transaction. Since no stored start precedes these rows, 1 must stay
    // and not become 55.
    offlineQueueState.offlineTxnId = 55;
    reconnect();
    json meter = step();
    EXPECT_EQ(meter[3]["transactionId"], 1);
    answer(meter, "{}");
    json stop = step();
    EXPECT_EQ(stop[3]["transactionId"], 1);
    EXPECT_FALSE(stop[3].contains("transactionData"));
}

TEST_F(Replay, AnOfflineStartStoppedOnlineLeavesNoMarkForTheNextId1)
{
    offlineMessagegHandler(offlineStart);
    drainSenderRing();
    reconnect();
    answer(step(), R"({"idTagInfo":{"status":"Accepted"},"transactionId":77})");
    // Only the start was stored, so this step runs past the last row and must drop the saved 77
    // even though no stop was replayed.
    EXPECT_TRUE(step().is_null()) << "the replay passed its last row";
    EXPECT_FALSE(fileExists(root + "/holmak/OfflineStartTxnIdFile.json"));

    // Stopped online with 77; the next transaction gets 1 online and meets an outage.
    webSocketLinkState.ws_established = 0;
    // Its id 1 now comes from the central system; were 77 still remembered, the frame would be
    // sent with the wrong id.
    offlineMessagegHandler(offlineMeter);
    drainSenderRing();
    reconnect();
    EXPECT_EQ(step()[3]["transactionId"], 1);
}

// Row 1 is deleted, row 2 is a Heartbeat and row 3 the meter frame. A step passes one such row and
// queues nothing, so two steps are null and the third sends m1.
TEST_F(Replay, RowsThatAreNoFramesAreSkipped)
{
    insertOfflineMessage("not a frame");
    insertOfflineMessage(R"([2,"x","Heartbeat",{}])");
    offlineMessagegHandler(offlineMeter);
    execSql(root + "/holmak/cache.db", "DELETE FROM Cache WHERE rowid = 1");  // vanished
    drainSenderRing();
    reconnect();
    EXPECT_TRUE(step().is_null());
    EXPECT_TRUE(step().is_null());
    EXPECT_EQ(step()[1], "m1");
}

// The result is the array's own text. Without its closing bracket it counts as absent and gives an
// empty string, so a broken piece cannot spoil the rebuilt stop.
TEST(ReplayedFrames, TransactionDataThatDoesNotEndIsLeftOut)
{
    EXPECT_EQ(storedTransactionData(R"({"transactionId":1,"transactionData":[{"a":1}]})"), R"([{"a":1}])");
    EXPECT_EQ(storedTransactionData(R"({"transactionId":1,"transactionData":[{"a":1})"), "");
    EXPECT_EQ(storedTransactionData(R"({"transactionId":1})"), "");
}

// The table is the authority and the file only a hint. A file position of 8 with 3 rows goes back
// to 1, so that no row is skipped; position 1 with rows 1 and 2 gone moves up to 3. An empty store
// gives 1 and 0.
TEST_F(Offline, TheReplayPositionFollowsTheStoredRows)
{
    struct Case {
        const char *cacheSize;  // CacheSizeFile.json as found, "" missing
        int rows;               // rows stored, then the first `deleted` removed
        int deleted;
        int row, last;          // the position the replay starts from
    } cases[] = {
        {R"({"writeCacheSize":3,"readCacheRow":2})", 3, 1, 2, 3},  // as it should be
        {"", 3, 0, 1, 3},                                          // lost file: nothing hidden
        {R"({"writeCacheSize":9,"readCacheRow":8})", 3, 0, 1, 3},  // past the store
        {R"({"writeCacheSize":3,"readCacheRow":1})", 3, 2, 3, 3},  // rows before the cursor are gone
        {R"({"writeCacheSize":4,"readCacheRow":2})", 0, 0, 1, 0},  // empty store
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cacheSize);
        // A new table numbers its rows from 1 again, which the expected positions rely on.
        execSql(root + "/holmak/cache.db", "DROP TABLE IF EXISTS Cache");
        createOfflineMessageTable();
        for (int row = 1; row <= c.rows; row++)
            insertOfflineMessage("[2,\"r" + std::to_string(row) + "\",\"MeterValues\",{}]");
        for (int row = 1; row <= c.deleted; row++)
            deleteOfflineMessage(row);
        offlineQueueState.cache_row_number = 1;
        offlineQueueState.cache_last_row_id = 0;
        // For the lost file nothing is read, so the alignment starts from the 1 and 0 set above
        // and must find the last row itself.
        if (c.cacheSize[0]) {
            writeFile(root + "/holmak/CacheSizeFile.json", c.cacheSize);
            readCacheSize();
        }
        alignOfflineCursorWithStore();
        EXPECT_EQ(offlineQueueState.cache_row_number, c.row);
        EXPECT_EQ(offlineQueueState.cache_last_row_id, c.last);
    }
}

TEST_F(Replay, AFrameTheCentralSystemRefusesDoesNotStopTheReplay)
{
    offlineMessagegHandler(offlineStart);
    offlineMessagegHandler(offlineMeter);
    drainSenderRing();
    reconnect();
    json start = step();
    // An error frame with the start's unique id, in place of a result.
    std::string error = "[4,\"" + start[1].get<std::string>() + "\",\"FormationViolation\",\"\",{}]";
    parseOcppJFrame(error.c_str());
    // If this mark stayed set, the replay would wait for the start's answer and send nothing more.
    EXPECT_EQ(offlineQueueState.replayedStartAwaitingAnswer, 0);
    EXPECT_EQ(step()[1], "m1");
    // The refused start is gone from the store; the one row left is the meter frame, sent but not
    // yet answered.
    EXPECT_EQ(queryText(root + "/holmak/cache.db", "SELECT count(*) FROM Cache"), "1");
}
