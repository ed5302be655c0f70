#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <libwebsockets.h>

#include <algorithm>

#include "bootNotification.h"
#include "config/centralSystemEndpoint.h"
#include "config/configStore.h"
#include "link/frameRedaction.h"
#include "link/linkHooks.h"
#include "records/records.h"
#include "startup/layerHooks.h"
#include "stores/offlineQueueState.h"
#include "link/senderRingBuffer.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"
#include "link/webSocketSession.h"

TEST(WebSocketSession, BasicAuthorizationHeaderValue)
{
    EXPECT_EQ(basicAuthorizationValue("CP1", "secret"), "Basic Q1AxOnNlY3JldA==");
    EXPECT_EQ(basicAuthorizationValue("CP1", ""), "");
    // 90 bytes of user, colon and password still fit, 91 do not.
    std::string user(49, 'u'), password(40, 'p');
    EXPECT_FALSE(basicAuthorizationValue(user, password).empty());
    EXPECT_TRUE(basicAuthorizationValue(user + "u", password).empty());
}

TEST(WebSocketSession, TransactionFramesAreRecognised)
{
    struct Case {
        const char *frame;
        bool transaction;
    } cases[] = {
        {"[2,\"1\",\"StartTransaction\",{\"connectorId\":1}]", true},
        {"[2,\"1\",\"StopTransaction\",{}]", true},
        {"[2,\"1\",\"MeterValues\",{}]", true},
        {"[2,\"1\",\"Heartbeat\",{}]", false},
        {"[3,\"1\",{\"status\":\"Accepted\"}]", false},
        {"[2,\"1\",\"StartTransaction\"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isTransactionFrame(c.frame), c.transaction) << c.frame;
}

TEST(WebSocketSession, AuthorizationKeyNeverReachesALogLine)
{
    struct Case {
        const char *text;
        const char *logged;
    } cases[] = {
        {"[2,\"1\",\"ChangeConfiguration\",{\"key\":\"AuthorizationKey\",\"value\":\"s3cret\"}]",
         "[2,\"1\",\"ChangeConfiguration\",{\"key\":\"AuthorizationKey\",\"value\":\"***\"}]"},
        {"[2,\"1\",\"ChangeConfiguration\",{\"value\":\"s3cret\",\"key\":\"authorizationkey\"}]",
         "[2,\"1\",\"ChangeConfiguration\",{\"value\":\"***\",\"key\":\"authorizationkey\"}]"},
        {"[2,\"1\",\"ChangeConfiguration\",{\"key\":\"HeartbeatInterval\",\"value\":\"60\"}]",
         "[2,\"1\",\"ChangeConfiguration\",{\"key\":\"HeartbeatInterval\",\"value\":\"60\"}]"},
        {"[2,\"1\",\"ChangeConfiguration\",{\"key\":\"AuthorizationKey\",\"value\":\"s3c", "<frame withheld: 67 bytes>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactSecrets(c.text), c.logged) << c.text;
}

TEST(WebSocketSession, UserInfoOfALocationNeverReachesALogLine)
{
    struct Case {
        const char *text;
        const char *logged;
    } cases[] = {
        {R"([2,"1","UpdateFirmware",{"location":"ftp://fw:s3cret@host/image","retrieveDate":"x"}])",
         R"([2,"1","UpdateFirmware",{"location":"ftp://***@host/image","retrieveDate":"x"}])"},
        {R"([2,"1","GetDiagnostics",{"location":"ftp:\/\/fw:s3\u0040cret@host\/logs"}])",
         R"([2,"1","GetDiagnostics",{"location":"ftp://***@host/logs"}])"},
        {R"([2,"1","SignedUpdateFirmware",{"requestId":1,"firmware":{"location":"https://a:b\"c@host/x"}}])",
         R"([2,"1","SignedUpdateFirmware",{"requestId":1,"firmware":{"location":"https://***@host/x"}}])"},
        {R"([2,"1","UpdateFirmware",{"location":"http:\/\/host\/a@b","retrieveDate":"x"}])",
         R"([2,"1","UpdateFirmware",{"location":"http:\/\/host\/a@b","retrieveDate":"x"}])"},
        {R"([2,"1","UpdateFirmware",{"location":"http://user@host/\u0000"}])",
         R"([2,"1","UpdateFirmware",{"location":"***"}])"},
        {R"([2,"1","DataTransfer",{"vendorId":"location","data":"a@b"}])",
         R"([2,"1","DataTransfer",{"vendorId":"location","data":"a@b"}])"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactSecrets(c.text), c.logged) << c.text;
}

TEST(WebSocketSession, EndpointMapsToTheClientConnection)
{
    struct Case {
        bool tls, cellular;
        int sslFlags;
        const char *iface;
    } cases[] = {{false, false, 0, nullptr}, {true, false, LCCSCF_USE_SSL, nullptr}, {true, true, LCCSCF_USE_SSL, "wwan0"}};
    for (const Case &c : cases) {
        lws_client_connect_info info;
        std::string host = "cs.example", path = "/ocpp/CP1";
        fillConnectInfo(info, nullptr, host, 8443, path, c.tls, c.cellular);
        EXPECT_STREQ(info.address, "cs.example");
        EXPECT_STREQ(info.host, "cs.example");
        EXPECT_STREQ(info.path, "/ocpp/CP1");
        EXPECT_EQ(info.port, 8443);
        EXPECT_STREQ(info.protocol, "ocpp1.6");
        EXPECT_EQ(info.origin, nullptr);
        EXPECT_EQ(info.ssl_connection, c.sslFlags);
        EXPECT_EQ(info.iface == nullptr, c.iface == nullptr);
        if (c.iface) {
            EXPECT_STREQ(info.iface, c.iface);
        }
    }
}

TEST(WebSocketSession, FourthFailedAttemptRestartsOnlyWithoutAVehicle)
{
    resetRecords(1);
    installFakeSeams();
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        centralSystemEndpoint.host = "127.0.0.1";
        centralSystemEndpoint.port = 1;  // nothing listens there
        centralSystemEndpoint.path = "/ocpp/CP1";
        centralSystemEndpoint.tlsFlag = 0;
    }
    auto restarts = [] {
        return std::count(commandsRun.begin(), commandsRun.end(), std::string("systemctl restart ocpp"));
    };
    connectorState.pilotState = 0;
    for (int attempt = 1; attempt <= 4; attempt++)
        runWebSocketSession();
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(webSocketLinkState.ws_established, 0);

    // A plugged-in vehicle (or an unknown pilot state) keeps the program running.
    commandsRun.clear();
    webSocketLinkState.connectionAttempts = 3;
    connectorState.pilotState = -1;
    runWebSocketSession();
    EXPECT_EQ(restarts(), 0);
    EXPECT_EQ(webSocketLinkState.connectionAttempts, 0);
}

TEST(WebSocketSession, TransactionFramesSurviveALostConnection)
{
    resetRecords(1);
    installFakeSeams();
    initializeSenderRingBuffer();
    // Without the offline hook: the new session's BootNotification only.
    LinkHooks hooks;
    hooks.opening = [] { bootNotificationRequest(); };
    setLinkHooks(hooks);
    const std::string start = "[2,\"s\",\"StartTransaction\",{\"connectorId\":1}]";
    const std::string meter = "[2,\"m\",\"MeterValues\",{\"connectorId\":1}]";
    const std::string stop = "[2,\"t\",\"StopTransaction\",{\"transactionId\":5}]";
    enqueueOutgoingMessage("[2,\"h\",\"Heartbeat\",{}]", 1);
    enqueueOutgoingMessage(start.c_str(), 1);
    enqueueOutgoingMessage("[2,\"n\",\"StatusNotification\",{}]", 1);
    enqueueOutgoingMessage(meter.c_str(), 1);
    // No connection: the stop is kept for the next session, a heartbeat is not.
    EXPECT_EQ(webSocketSend(stop.c_str()), -1);
    EXPECT_EQ(webSocketSend("[2,\"h2\",\"Heartbeat\",{}]"), -1);

    restartQueueForNewSession();
    std::vector<OutgoingFrame> queued = drainSenderRing();
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_NE(queued[0].text.find("\"BootNotification\""), std::string::npos) << queued[0].text;
    EXPECT_EQ(queued[1].text, stop);
    EXPECT_EQ(queued[2].text, start);
    EXPECT_EQ(queued[3].text, meter);
}

namespace {
std::vector<std::string> framesOffline;
}

TEST(WebSocketSession, WithTheOfflineHookFramesWithoutConnectionGoThereOnce)
{
    resetRecords(1);
    installFakeSeams();
    initializeSenderRingBuffer();
    framesOffline.clear();
    LinkHooks hooks;
    hooks.opening = [] { bootNotificationRequest(); };
    hooks.frameOffline = [](const char *frame) { framesOffline.emplace_back(frame); };
    setLinkHooks(hooks);
    offlineQueueState.offline_flag = 0;
    webSocketLinkState.ws_established = 0;
    const std::string start = "[2,\"s\",\"StartTransaction\",{\"connectorId\":1}]";
    const std::string beat = "[2,\"h\",\"Heartbeat\",{}]";
    EXPECT_TRUE(outgoingFramesMayLeave());
    EXPECT_EQ(routeOutgoingFrame(start.c_str()), -1);
    EXPECT_EQ(offlineQueueState.offline_flag, 1);
    // Established, but the connection is already gone: the same road.
    webSocketLinkState.ws_established = 1;
    EXPECT_EQ(routeOutgoingFrame(beat.c_str()), -1);
    webSocketLinkState.ws_established = 0;
    EXPECT_EQ(framesOffline, (std::vector<std::string>{start, beat}));

    // Nothing was kept in memory as well: only the BootNotification leaves.
    restartQueueForNewSession();
    std::vector<OutgoingFrame> queued = drainSenderRing();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_NE(queued[0].text.find("\"BootNotification\""), std::string::npos) << queued[0].text;
    setLinkHooks(LinkHooks());
}
