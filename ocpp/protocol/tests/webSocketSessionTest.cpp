#include <gtest/gtest.h>

#include <string>

#include "frameRedaction.h"
#include "webSocketSession.h"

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
