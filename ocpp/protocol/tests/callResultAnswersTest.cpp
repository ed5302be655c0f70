/*
 * Feeds answers from the central system straight into their parsers and checks what they change:
 * the shared state records, the power-loss record file, the clock commands and the frames queued
 * in reaction. The records are global, so the fixture resets them before a test, and tests with a
 * case table reset them again where one case could colour the next. Shell commands are collected
 * in commandsRun by the fake seams, which lets the clock tests compare command texts. State files
 * go to a temporary directory shared by the whole suite, so a file written by one test is still
 * there for the next.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bootNotification.h"
#include "heartbeat.h"
#include "startTransaction.h"
#include "stopTransaction.h"
#include "config/configStore.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "station/stationPaths.h"
#include "stateFiles/stateFile.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"
#include "startup/layerHooks.h"

namespace {

// Gives a test fresh records, an empty send queue and a known heartbeat interval of 300 s.
class Answers : public ::testing::Test {
protected:
    // The answers write the station's state files: keep them in a scratch tree.
    static void SetUpTestSuite()
    {
        // mkdtemp overwrites the six X in place, so this must be a writable array and not a
        // pointer to a literal.
        char tree[] = "/tmp/ocpp-answers-XXXXXX";
        stationPaths().holmakDir = mkdtemp(tree);
    }
    static std::string recordFile() { return stationPaths().holmakDir + "/powerOffParametersFile1.json"; }
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        initializeSenderRingBuffer();
        // Fixes the local time zone, on which the expected clock text could otherwise depend;
        // tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        // Text and working copy are set separately: configWorkingCopy, which the checks read,
        // follows only after the second call.
        setConfigText(ConfigKey::HeartbeatInterval, "300");
        setWorkingCopyFromText(ConfigKey::HeartbeatInterval);
    }
};

}  // namespace

TEST_F(Answers, BootStatusDecidesTheSession)
{
    // commands is the number of shell commands an answer may cause: 2 where the time is usable, 0
    // where it is "soon" or absent. An interval of 300 in the table means the starting value was
    // kept.
    struct Case {
        const char *payload;
        int accepted, retryPending, connectionStatus, interval;
        size_t commands;
    } cases[] = {
        {"{\"status\":\"Accepted\",\"currentTime\":\"2024-12-31T23:59:58.000Z\",\"interval\":60}", 1, 0, 1, 60, 2},
        {"{\"status\":\"Pending\",\"currentTime\":\"2024-12-31T23:59:58Z\",\"interval\":20}", 0, 1, 0, 20, 2},
        {"{\"status\":\"Rejected\",\"currentTime\":\"2024-12-31T23:59:58Z\",\"interval\":45}", 0, 1, 0, 45, 2},
        // No valid time and no valid interval: clock and interval stay.
        {"{\"status\":\"Accepted\",\"currentTime\":\"soon\"}", 1, 0, 1, 300, 0},
        {"{\"status\":\"Maybe\",\"interval\":\"x\"}", 0, 1, 0, 300, 0},
    };
    for (const Case &c : cases) {
        resetRecords(1);
        commandsRun.clear();
        setConfigText(ConfigKey::HeartbeatInterval, "300");
        setWorkingCopyFromText(ConfigKey::HeartbeatInterval);
        // Starts disconnected and offline, so an accepted boot has to change both values, while a
        // refused one must leave connectionStatus at 0.
        webSocketLinkState.connectionStatus = 0;
        offlineQueueState.offline_flag = 1;
        parseBootNotificationResponse(c.payload);
        EXPECT_EQ(bootHeartbeatState.bootAccepted, c.accepted) << c.payload;
        EXPECT_EQ(bootHeartbeatState.bootRetryPending, c.retryPending) << c.payload;
        EXPECT_EQ(webSocketLinkState.connectionStatus, c.connectionStatus) << c.payload;
        EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), c.interval) << c.payload;
        EXPECT_EQ(commandsRun.size(), c.commands) << c.payload;
        EXPECT_EQ(bootHeartbeatState.bootAwaitingAnswer, 0);
        // Checked for accepted answers only; the table makes no statement about these three after
        // a refusal.
        if (c.accepted) {
            EXPECT_EQ(offlineQueueState.offline_flag, 0);
            EXPECT_EQ(bootHeartbeatState.bootedOnce, 1);
            EXPECT_EQ(bootHeartbeatState.heartbeatDue, 1);
        }
    }
}

TEST_F(Answers, HeartbeatSetsTheClockOnlyWithAnEmptySendSlot)
{
    // With a frame still waiting to be sent, the answer counts as received but the clock stays
    // untouched. The same answer sets the clock once sendPending is 0.
    bootHeartbeatState.heartbeatAwaitingAnswer = 1;
    webSocketLinkState.sendPending = 1;
    parseHeartbeatResponse("{\"currentTime\":\"2024-06-01T10:00:00+02:00\"}");
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 0);
    webSocketLinkState.sendPending = 0;
    parseHeartbeatResponse("{\"currentTime\":\"2024-06-01T10:00:00+02:00\"}");
    ASSERT_EQ(commandsRun.size(), 2u);
    // 10:00 at offset +02:00 is 08:00 UTC, so this also proves that the offset is subtracted.
    EXPECT_EQ(commandsRun[1], "timedatectl set-time 2024-06-01 08:00:00");
}

TEST_F(Answers, StartTransactionAnswerTakesTheTransactionId)
{
    // The state a sent StartTransaction leaves behind: still pending, id not yet known.
    transactionState.startTransactionPending = 1;
    transactionState.transactionStarted = 1;  // the first StartTransaction went out
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":1234}");
    EXPECT_EQ(transactionState.startTransactionPending, 0);
    EXPECT_EQ(transactionState.starttransaction_transactionId, 1234);
    EXPECT_EQ(transactionState.transactionConfirmed, 1);
    std::ifstream record(recordFile());
    std::string text((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    // Looks only for the digits in the record file, so the test does not depend on the file's
    // layout.
    EXPECT_NE(text.find("1234"), std::string::npos) << text;
}

TEST_F(Answers, RefusedStartStopsChargingOnlyWhenConfigured)
{
    connectLayers();  // the charging stop goes through the registered stopper
    captureSmartFrames();
    captureRoutingFrames();
    // A status other than Accepted stops the charging only with StopTransactionOnInvalidId on:
    // Invalid with "false" goes on, Blocked with "true" stops.
    struct Case {
        const char *stopOnInvalid;
        const char *status;
        bool stops;
    } cases[] = {
        {"false", "Invalid", false},
        {"true", "Blocked", true},
        {"true", "Expired", true},
        {"true", "ConcurrentTx", true},
        {"true", "Accepted", false},
    };
    for (const Case &c : cases) {
        resetRecords(1);
        // The queue and both captures are emptied as well, since a frame left by an earlier case
        // would be counted in this one.
        initializeSenderRingBuffer();
        takeSmartFrames();
        takeRoutingFrames();
        setConfigText(ConfigKey::StopTransactionOnInvalidId, c.stopOnInvalid);
        setWorkingCopyFromText(ConfigKey::StopTransactionOnInvalidId);
        parseStartTransactionResponse(
            (std::string("{\"idTagInfo\":{\"status\":\"") + c.status + "\"},\"transactionId\":5}").c_str());
        EXPECT_EQ(transactionState.stopReason[STOP_DEAUTHORIZED], c.stops ? 1 : 0) << c.status;
        std::vector<std::string> smart = takeSmartFrames();
        // ASSERT rather than EXPECT, because smart[0] is read below and must exist.
        ASSERT_EQ(smart.size(), c.stops ? 1u : 0u) << c.status;
        if (c.stops) {
            EXPECT_EQ(nlohmann::json::parse(smart[0])["data"]["commandId"], 2) << smart[0];
            std::vector<std::string> bus = takeRoutingFrames();
            ASSERT_EQ(bus.size(), 1u) << c.status;
            EXPECT_NE(bus[0].find("AuthorizationResponse"), std::string::npos) << bus[0];
            // One byte more than the longest frame, for the terminating zero.
            char text[OUTGOING_FRAME_MAX + 1];
            uint8_t connector;
            ASSERT_EQ(takeSenderRecord(text, sizeof text, &connector), 1);
            EXPECT_NE(std::string(text).find("\"status\":\"SuspendedEVSE\""), std::string::npos) << text;
        }
    }
}

TEST_F(Answers, StartAnswerWithoutAUsableTransactionIdLeavesItUnknown)
{
    // No id at all, zero, a negative number and a text that is only partly a number: the id stays
    // -1, yet the start no longer counts as pending, so an answer without an id ends the wait too.
    for (const char *payload : {"{\"idTagInfo\":{\"status\":\"Accepted\"}}",
                                "{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":0}",
                                "{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":-4}",
                                "{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":\"12x\"}"}) {
        resetRecords(1);
        // The directory is shared by the suite, so an earlier test may have left a record that
        // would fail the check below.
        removeStateFile(recordFile());
        transactionState.transactionStarted = 1;
        transactionState.startTransactionPending = 1;
        parseStartTransactionResponse(payload);
        EXPECT_EQ(transactionState.starttransaction_transactionId, -1) << payload;
        EXPECT_EQ(transactionState.startTransactionPending, 0) << payload;
        EXPECT_FALSE(std::ifstream(recordFile()).good()) << payload << ": no record without an id";
    }
}

TEST_F(Answers, AcceptedStartUnderALowLimitIsSuspendedOnce)
{
    // An authorised, started transaction under a current limit of 3, the situation in which an
    // accepted start is followed by a SuspendedEVSE status.
    transactionState.transactionStarted = 1;
    transactionState.authorize_flag = 1;
    connectorState.charging_profile_current_limit = 3;
    connectorState.pilotState = 2;
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":8}");
    char text[OUTGOING_FRAME_MAX + 1];
    uint8_t connector;
    ASSERT_EQ(takeSenderRecord(text, sizeof text, &connector), 1);
    EXPECT_NE(std::string(text).find("SuspendedEVSE"), std::string::npos) << text;
    EXPECT_EQ(connectorState.suspendedEvseReported, 1);
    // The same answer again finds suspendedEvseReported at 1 and queues nothing; the stop answer
    // further down sets it back to 0.
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":8}");
    EXPECT_EQ(takeSenderRecord(text, sizeof text, &connector), 0) << "reported once";
    parseStopTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"}}");
    EXPECT_EQ(connectorState.suspendedEvseReported, 0);
}

TEST_F(Answers, AnyStopTransactionAnswerEndsTheTransaction)
{
    // An empty answer, a refused tag and an accepted one must all have the same effect, as the
    // status does not decide whether a transaction is over.
    for (const char *payload : {"{}", "{\"idTagInfo\":{\"status\":\"Blocked\"}}", "{\"idTagInfo\":{\"status\":\"Accepted\"}}"}) {
        transactionState.starttransaction_transactionId = 77;
        transactionState.transactionConfirmed = 1;
        // Creates the record file afresh for each payload, so that its removal can be observed.
        std::ofstream(recordFile()) << "{}";
        parseStopTransactionResponse(payload);
        EXPECT_FALSE(std::ifstream(recordFile()).good()) << payload;
        EXPECT_EQ(transactionState.starttransaction_transactionId, -1) << payload;
        EXPECT_EQ(transactionState.transactionConfirmed, 0) << payload;
    }
}
