// The smart-charging link: what goes to the service, and what its replies do.
#include "testStation.h"

#include "bus/busOutbound.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "smartCharge/smartChargeLink.h"
#include "testSupport.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using nlohmann::json;

namespace {

class SmartChargeLink : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        resetRecords(1);
        installFakeSeams();
        captureRoutingFrames();
        captureSmartFrames();
        initializeSenderRingBuffer();
        smartChargeState = SmartChargeState();
    }

    std::string build(int kind, const SmartChargeRequest &request, int *result = nullptr)
    {
        std::vector<char> buffer(SMART_MESSAGE_CAPACITY);
        int code = buildSmartMessage(kind, request, buffer.data(), buffer.size());
        if (result)
            *result = code;
        return buffer.data();
    }

    static std::vector<std::string> ringTexts()
    {
        std::vector<std::string> texts;
        for (const OutgoingFrame &frame : drainSenderRing())
            texts.push_back(frame.text);
        return texts;
    }
};

SmartChargeRequest splice(const char *text)
{
    SmartChargeRequest request;
    request.jsonText = text;
    return request;
}

SmartChargeRequest duration(const char *text)
{
    SmartChargeRequest request;
    request.duration = text;
    return request;
}

}  // namespace

TEST_F(SmartChargeLink, SplicedRequestsMustBeExactlyOneObject)
{
    const std::string big = "{\"k\":\"" + std::string(SMART_MESSAGE_CAPACITY, 'x') + "\"}";
    struct Case {
        int kind;
        std::string text;
        int result;
        const char *sent;
    } cases[] = {
        {SMART_SET_CHARGING_PROFILE, "{\"chargingProfileId\":1}", SMART_SENT,
         "{\"type\":\"SetChargingProfileMessage\",\"data\":{\"chargingProfileId\":1}}"},
        {SMART_CLEAR_CHARGING_PROFILE, " {\"id\":2}\n", SMART_SENT,
         "{\"type\":\"ClearChargingProfileMessage\",\"data\": {\"id\":2}\n}"},
        {SMART_REMOTE_START_PROFILE, "{\"a\":[1,{\"b\":\"}\"}]}", SMART_SENT,
         "{\"type\":\"RemoteStartProfileMessage\",\"data\":{\"a\":[1,{\"b\":\"}\"}]}}"},
        // A text that would add members to the command for the service.
        {SMART_SET_CHARGING_PROFILE, "{\"a\":1},\"type\":\"command\",\"data\":{\"commandId\":1}", SMART_REJECTED, ""},
        {SMART_SET_CHARGING_PROFILE, "{\"a\":1}}", SMART_REJECTED, ""},
        {SMART_SET_CHARGING_PROFILE, "{\"a\":1", SMART_REJECTED, ""},
        {SMART_CLEAR_CHARGING_PROFILE, "[1,2]", SMART_REJECTED, ""},
        {SMART_CLEAR_CHARGING_PROFILE, "", SMART_REJECTED, ""},
        {SMART_REMOTE_START_PROFILE, "{\"a\":\"unterminated}", SMART_REJECTED, ""},
        {SMART_REMOTE_START_PROFILE, big, SMART_REJECTED, ""},
    };
    for (const Case &c : cases) {
        int result = 0;
        std::string text = build(c.kind, splice(c.text.c_str()), &result);
        EXPECT_EQ(result, c.result) << c.text.substr(0, 80);
        EXPECT_EQ(text, c.sent) << c.text.substr(0, 80);
    }
}

TEST_F(SmartChargeLink, WrittenMessagesCarryTheirMembers)
{
    centralSystemEndpoint.chargePointId = "CP-7";
    SmartChargeRequest diagnostics;
    diagnostics.location = "ftp://user:secret@files.example/up";
    diagnostics.startTime = "2024-01-01T00:00:00Z";
    diagnostics.stopTime = "2024-01-02T00:00:00Z";
    struct Case {
        int kind;
        SmartChargeRequest request;
        int result;
        json sent;
    } cases[] = {
        {SMART_START_CHARGING, {}, SMART_SENT, {{"type", "command"}, {"data", {{"commandId", 1}, {"payload", ""}}}}},
        {SMART_STOP_CHARGING, {}, SMART_SENT, {{"type", "command"}, {"data", {{"commandId", 2}, {"payload", ""}}}}},
        {SMART_COMPOSITE_SCHEDULE, duration("3600"), SMART_SENT,
         {{"type", "command"}, {"data", {{"commandId", 3}, {"payload", 3600}}}}},
        {SMART_COMPOSITE_SCHEDULE, duration("36,\"x\":1"), SMART_REJECTED, nullptr},
        {SMART_COMPOSITE_SCHEDULE, duration("-1"), SMART_REJECTED, nullptr},
        {SMART_COMPOSITE_SCHEDULE, duration(""), SMART_REJECTED, nullptr},
        {SMART_SEND_LOCAL_LIST, {}, SMART_SENT, {{"type", "SendLocalListMessage"}}},
        {SMART_START_DIAGNOSTICS, diagnostics, SMART_SENT,
         {{"type", "start_diagnostics"},
          {"data",
           {{"address", "ftp://user:secret@files.example/up"},
            {"startDate", "2024-01-01T00:00:00Z"},
            {"stopDate", "2024-01-02T00:00:00Z"},
            {"CPID", "CP-7"}}}}},
        {7, {}, SMART_UNKNOWN_KIND, nullptr},
    };
    for (const Case &c : cases) {
        int result = 0;
        std::string text = build(c.kind, c.request, &result);
        EXPECT_EQ(result, c.result) << c.kind;
        if (c.result == SMART_SENT)
            EXPECT_EQ(json::parse(text), c.sent) << text;
        else
            EXPECT_EQ(text, "") << c.kind;
    }
    EXPECT_EQ(build(SMART_PONG, {}), "{\n    \"type\": \"Pong\"\n    }");
}

TEST_F(SmartChargeLink, DiagnosticsAddressIsLoggedWithoutItsUserInfo)
{
    struct Case {
        const char *address;
        const char *logged;
    } cases[] = {
        {"ftp://user:secret@files.example/up", "ftp://***@files.example/up"},
        {"ftp://user:p@ss@files.example:21/up", "ftp://***@files.example:21/up"},
        {"https://files.example/up?x=1", "https://files.example/up?x=1"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char logged[256];
        redactUserInfo(c.address, logged, sizeof logged);
        EXPECT_STREQ(logged, c.logged);
    }
    CapturedLog log;
    SmartChargeRequest request;
    request.location = "ftp://user:secret@files.example/up";
    request.uniqueId = "diag-1";
    ASSERT_EQ(smartChargeSendMessage(SMART_START_DIAGNOSTICS, request), SMART_SENT);
    std::string logged = log.text();
    std::vector<std::string> sent = takeSmartFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("user:secret@"), std::string::npos);
    EXPECT_EQ(logged.find("secret"), std::string::npos);
    EXPECT_NE(logged.find("ftp://***@files.example/up"), std::string::npos);
}

TEST_F(SmartChargeLink, CurrentLimitBecomesCommandTen)
{
    struct Case {
        const char *message;
        int payload;  // -1: nothing sent
        int limit;
        const char *applied;
    } cases[] = {
        {"{\"type\":\"currentLimit\",\"value\":40}", 32, 40, "32"},
        {"{\"type\":\"currentLimit\",\"value\":16}", 16, 16, "16"},
        {"{\"type\":\"currentLimit\",\"value\":\"12\"}", 12, 12, "12"},
        {"{\"type\":\"currentLimit\",\"value\":3}", 1, 3, "3"},
        {"{\"type\":\"currentLimit\",\"value\":0}", 1, 0, "0"},
        {"{\"type\":\"currentLimit\",\"value\":\"fast\"}", -1, -1, ""},
        {"{\"type\":\"currentLimit\",\"value\":-4}", -1, -1, ""},
        {"{\"type\":\"currentLimit\"}", -1, -1, ""},
    };
    for (const Case &c : cases) {
        resetRecords(1);
        connectorState.maximumCurrent = 32;
        copyText(connectorState.maximumCurrentText, "32");
        parseSmartMessage(c.message);
        std::vector<std::string> frames = takeRoutingFrames();
        if (c.payload < 0) {
            EXPECT_TRUE(frames.empty()) << c.message;
            continue;
        }
        ASSERT_EQ(frames.size(), 1u) << c.message;
        json command = json::parse(frames[0]);
        EXPECT_EQ(command["type"], "command");
        EXPECT_EQ(command["data"]["commandId"], 10);
        EXPECT_EQ(command["data"]["payload"], c.payload) << c.message;
        EXPECT_EQ(connectorState.smartChargingLimit, c.limit);
        EXPECT_EQ(connectorState.charging_profile_current_limit, c.limit);
        EXPECT_STREQ(connectorState.appliedLimitText, c.applied) << c.message;
        EXPECT_NE(readFile(root + "/holmak/currentLimit.json").find("\"CurrentLimit\""), std::string::npos);
    }
}

TEST_F(SmartChargeLink, RepliesAnswerTheWaitingRequests)
{
    // One GetCompositeSchedule and one ClearChargingProfile wait for the service.
    SmartChargeRequest schedule = duration("600");
    schedule.uniqueId = "gcs-1";
    ASSERT_EQ(smartChargeSendMessage(SMART_COMPOSITE_SCHEDULE, schedule), SMART_SENT);
    SmartChargeRequest clear = splice("{\"id\":4}");
    clear.uniqueId = "ccp-1";
    ASSERT_EQ(smartChargeSendMessage(SMART_CLEAR_CHARGING_PROFILE, clear), SMART_SENT);
    EXPECT_EQ(takeSmartFrames().size(), 2u);

    std::string periods;
    for (int i = 0; i < 50; i++)
        periods += std::string(i ? "," : "") + "{\"startPeriod\":" + std::to_string(i * 60) +
                   ",\"limit\":16.0,\"numberPhases\":3}";
    std::string scheduleObject = "{\"status\":\"Accepted\",\"connectorId\":1,\"chargingSchedule\":{"
                                 "\"chargingRateUnit\":\"A\",\"chargingSchedulePeriod\":[" + periods + "]}}";
    ASSERT_GT(scheduleObject.size(), 2047u);
    struct Case {
        std::string message;
        std::vector<std::string> ring;  // frames queued for the central system
    } cases[] = {
        {"{\"type\":\"CompositeSchedule\",\"data\":" + scheduleObject + "}", {"[3,\"gcs-1\"," + scheduleObject + "]"}},
        // Answered once: a second schedule finds no request.
        {"{\"type\":\"CompositeSchedule\",\"data\":" + scheduleObject + "}", {}},
        {"{\"type\":\"clearChargingProfile\",\"data\":\"Accepted\"}", {"[3,\"ccp-1\",{\"status\":\"Accepted\"}]"}},
        {"{\"type\":\"sendLocalList\",\"data\":\"Accepted\",\"empty\":1,\"uniqueId\":\"sll-9\"}",
         {"[3,\"sll-9\",{\"status\":\"Accepted\"}]"}},
        {"{\"type\":\"sendLocalList\",\"data\":\"Accepted\",\"empty\":0}", {}},
        {"{\"type\":\"diagnosticsStatus\",\"status\":\"Uploaded\"}", {"DiagnosticsStatusNotification"}},
        {"not json", {}},
        {"[1,2]", {}},
        {"{\"type\":\"somethingElse\",\"data\":1}", {}},
    };
    for (const Case &c : cases) {
        parseSmartMessage(c.message.c_str());
        std::vector<std::string> ring = ringTexts();
        ASSERT_EQ(ring.size(), c.ring.size()) << c.message.substr(0, 80);
        for (size_t i = 0; i < ring.size(); i++) {
            if (c.ring[i][0] == '[')
                EXPECT_EQ(ring[i], c.ring[i]);
            else
                EXPECT_NE(ring[i].find(c.ring[i]), std::string::npos) << ring[i];
        }
    }
    // A schedule too long for one frame is answered Rejected.
    schedule.uniqueId = "gcs-2";
    ASSERT_EQ(smartChargeSendMessage(SMART_COMPOSITE_SCHEDULE, schedule), SMART_SENT);
    parseSmartMessage(("{\"type\":\"CompositeSchedule\",\"data\":{\"status\":\"Accepted\",\"pad\":\"" +
                       std::string(10000, 'p') + "\"}}").c_str());
    EXPECT_EQ(ringTexts(), std::vector<std::string>{"[3,\"gcs-2\",{\"status\":\"Rejected\"}]"});
    EXPECT_EQ(smartChargeState.localListEmpty, 0);
    EXPECT_STREQ(smartChargeState.localListStatus, "Accepted");
}

TEST_F(SmartChargeLink, PingDiagnosticsAndLanguage)
{
    parseSmartMessage("{\"type\":\"Ping\"}");
    std::vector<std::string> smart = takeSmartFrames();
    ASSERT_EQ(smart.size(), 1u);
    EXPECT_EQ(json::parse(smart[0]), json({{"type", "Pong"}}));

    SmartChargeRequest request;
    request.location = "ftp://files.example/up";
    request.uniqueId = "gd-3";
    ASSERT_EQ(smartChargeSendMessage(SMART_START_DIAGNOSTICS, request), SMART_SENT);
    parseSmartMessage("{\"type\":\"diagnosticsFileReady\",\"filename\":\"CP-diagnostics.zip\"}");
    std::vector<std::string> ring = ringTexts();
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(ring[0], "[3,\"gd-3\",{\"fileName\":\"CP-diagnostics.zip\"}]");
    EXPECT_NE(ring[1].find("\"DiagnosticsStatusNotification\",{\"status\":\"Uploading\"}"), std::string::npos);

    parseSmartMessage("{\"type\":\"displayLanguage\",\"data\":\"tr\"}");
    EXPECT_EQ(configText(ConfigKey::DisplayLanguage), "tr");
    parseSmartMessage("{\"type\":\"powerLimit\",\"value\":\"7400\"}");
    EXPECT_STREQ(smartChargeState.powerLimitText, "7400");
}

TEST_F(SmartChargeLink, EachWaitingRequestGetsItsOwnAnswerInOrder)
{
    for (const char *id : {"ccp-1", "ccp-2"}) {
        SmartChargeRequest clear = splice("{\"id\":4}");
        clear.uniqueId = id;
        ASSERT_EQ(smartChargeSendMessage(SMART_CLEAR_CHARGING_PROFILE, clear), SMART_SENT);
    }
    for (const char *id : {"gcs-1", "gcs-2", "gcs-3"}) {
        SmartChargeRequest schedule = duration("600");
        schedule.uniqueId = id;
        ASSERT_EQ(smartChargeSendMessage(SMART_COMPOSITE_SCHEDULE, schedule), SMART_SENT);
    }
    const char *const rejected = "{\"status\":\"Rejected\"}";
    struct Case {
        std::string message;
        std::string frame;  // "" when nothing is answered
    } cases[] = {
        {"{\"type\":\"clearChargingProfile\",\"data\":\"Accepted\"}", "[3,\"ccp-1\",{\"status\":\"Accepted\"}]"},
        // A status the central system's schema does not know.
        {"{\"type\":\"clearChargingProfile\",\"data\":\"Done\"}", "[3,\"ccp-2\",{\"status\":\"Unknown\"}]"},
        {"{\"type\":\"clearChargingProfile\",\"data\":\"Accepted\"}", ""},
        {"{\"type\":\"CompositeSchedule\",\"data\":{\"status\":\"Accepted\",\"connectorId\":1}}",
         "[3,\"gcs-1\",{\"status\":\"Accepted\",\"connectorId\":1}]"},
        {"{\"type\":\"CompositeSchedule\",\"data\":{\"status\":\"Maybe\"}}", std::string("[3,\"gcs-2\",") + rejected + "]"},
        {"{\"type\":\"CompositeSchedule\",\"data\":\"none\"}", std::string("[3,\"gcs-3\",") + rejected + "]"},
        {"{\"type\":\"CompositeSchedule\",\"data\":{\"status\":\"Accepted\"}}", ""},
        {"{\"type\":\"sendLocalList\",\"data\":\"Stored\",\"uniqueId\":\"sll-1\"}", "[3,\"sll-1\",{\"status\":\"Failed\"}]"},
        {"{\"type\":\"sendLocalList\",\"data\":\"VersionMismatch\",\"uniqueId\":\"sll-2\"}",
         "[3,\"sll-2\",{\"status\":\"VersionMismatch\"}]"},
    };
    for (const Case &c : cases) {
        parseSmartMessage(c.message.c_str());
        std::vector<std::string> ring = ringTexts();
        if (c.frame.empty()) {
            EXPECT_TRUE(ring.empty()) << c.message;
        } else {
            EXPECT_EQ(ring, std::vector<std::string>{c.frame}) << c.message;
        }
    }
}
