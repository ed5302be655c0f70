#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bootNotification.h"
#include "callResultAnswers.h"
#include "heartbeat.h"
#include "config/configStore.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "station/stationPaths.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

namespace {

class Answers : public ::testing::Test {
protected:
    // The answers write the station's state files: keep them in a scratch tree.
    static void SetUpTestSuite()
    {
        char tree[] = "/tmp/ocpp-answers-XXXXXX";
        stationPaths().holmakDir = mkdtemp(tree);
    }
    static std::string recordFile() { return stationPaths().holmakDir + "/powerOffParametersFile1.json"; }
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        initializeSenderRingBuffer();
        setenv("TZ", "UTC", 1);
        tzset();
        setConfigText(ConfigKey::HeartbeatInterval, "300");
        setWorkingCopyFromText(ConfigKey::HeartbeatInterval);
    }
};

}  // namespace

TEST_F(Answers, BootStatusDecidesTheSession)
{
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
        webSocketLinkState.connectionStatus = 0;
        offlineQueueState.offline_flag = 1;
        parseBootNotificationResponse(c.payload);
        EXPECT_EQ(bootHeartbeatState.bootAccepted, c.accepted) << c.payload;
        EXPECT_EQ(bootHeartbeatState.bootRetryPending, c.retryPending) << c.payload;
        EXPECT_EQ(webSocketLinkState.connectionStatus, c.connectionStatus) << c.payload;
        EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), c.interval) << c.payload;
        EXPECT_EQ(commandsRun.size(), c.commands) << c.payload;
        EXPECT_EQ(bootHeartbeatState.bootAwaitingAnswer, 0);
        if (c.accepted) {
            EXPECT_EQ(offlineQueueState.offline_flag, 0);
            EXPECT_EQ(bootHeartbeatState.bootedOnce, 1);
            EXPECT_EQ(bootHeartbeatState.heartbeatDue, 1);
        }
    }
}

TEST_F(Answers, HeartbeatSetsTheClockOnlyWithAnEmptySendSlot)
{
    bootHeartbeatState.heartbeatAwaitingAnswer = 1;
    webSocketLinkState.sendPending = 1;
    parseHeartbeatResponse("{\"currentTime\":\"2024-06-01T10:00:00+02:00\"}");
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_EQ(bootHeartbeatState.heartbeatAwaitingAnswer, 0);
    webSocketLinkState.sendPending = 0;
    parseHeartbeatResponse("{\"currentTime\":\"2024-06-01T10:00:00+02:00\"}");
    ASSERT_EQ(commandsRun.size(), 2u);
    EXPECT_EQ(commandsRun[1], "timedatectl set-time 2024-06-01 08:00:00");
}

TEST_F(Answers, StartTransactionAnswerTakesTheTransactionId)
{
    transactionState.startTransactionPending = 1;
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Accepted\"},\"transactionId\":1234}");
    EXPECT_EQ(transactionState.startTransactionPending, 0);
    EXPECT_EQ(transactionState.starttransaction_transactionId, 1234);
    EXPECT_EQ(transactionState.transactionConfirmed, 1);
    std::ifstream record(recordFile());
    std::string text((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("1234"), std::string::npos) << text;
}

TEST_F(Answers, RefusedStartStopsChargingOnlyWhenConfigured)
{
    setConfigText(ConfigKey::StopTransactionOnInvalidId, "false");
    setWorkingCopyFromText(ConfigKey::StopTransactionOnInvalidId);
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Invalid\"},\"transactionId\":5}");
    EXPECT_EQ(transactionState.stopReason[STOP_DEAUTHORIZED], 0);

    setConfigText(ConfigKey::StopTransactionOnInvalidId, "true");
    setWorkingCopyFromText(ConfigKey::StopTransactionOnInvalidId);
    parseStartTransactionResponse("{\"idTagInfo\":{\"status\":\"Blocked\"},\"transactionId\":5}");
    EXPECT_EQ(transactionState.stopReason[STOP_DEAUTHORIZED], 1);
    char text[OUTGOING_FRAME_MAX + 1];
    uint8_t connector;
    ASSERT_EQ(takeSenderRecord(text, sizeof text, &connector), 1);
    EXPECT_NE(std::string(text).find("\"status\":\"SuspendedEVSE\""), std::string::npos) << text;
}

TEST_F(Answers, AnyStopTransactionAnswerEndsTheTransaction)
{
    for (const char *payload : {"{}", "{\"idTagInfo\":{\"status\":\"Blocked\"}}", "{\"idTagInfo\":{\"status\":\"Accepted\"}}"}) {
        transactionState.starttransaction_transactionId = 77;
        transactionState.transactionConfirmed = 1;
        std::ofstream(recordFile()) << "{}";
        parseStopTransactionResponse(payload);
        EXPECT_FALSE(std::ifstream(recordFile()).good()) << payload;
        EXPECT_EQ(transactionState.starttransaction_transactionId, -1) << payload;
        EXPECT_EQ(transactionState.transactionConfirmed, 0) << payload;
    }
}
