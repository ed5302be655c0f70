/*
 * Pins down the exact text of the bus messages and the rules for when they go out. One group of
 * tests calls buildBusMessage directly with values passed in; the other calls uart_message, which
 * takes its values from the shared station records and has its output captured as routing frames.
 * The fixture therefore resets those records and starts capturing before each test. A test sets
 * record fields, sends by kind and argument, then takes the captured frames and checks their
 * number, their text and the flags left in the records.
 */
#include "bus/busOutbound.h"
#include "records/records.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returning a std::string copies the text out of the local buffer before it goes away and makes
// the comparisons below go by content. The check on the result is non-fatal, so a failing kind is
// reported and the remaining cases of the caller still run.
std::string build(int kind, int argument, const BusMessageValues &values = {})
{
    char buffer[BUS_MESSAGE_CAPACITY];
    EXPECT_EQ(buildBusMessage(kind, argument, values, buffer, sizeof buffer), 0) << kind;
    return buffer;
}

BusMessageValues sampleValues()
{
    // Starts zeroed, so a member that gets no text here would be an empty string, not leftover
    // stack bytes.
    BusMessageValues v = {};
    copyText(v.idTag, "ABC123");
    copyText(v.expiryDate, "2026-12-26T12:00:00Z");
    copyText(v.connectorId, "1");
    copyText(v.reservationIdTag, "TAG1");
    copyText(v.reservationId, "42");
    copyText(v.freeModeRfid, "FREE1");
    copyText(v.retrieveDate, "2026-12-26T10:00:00Z");
    copyText(v.displayLanguage, "en");
    copyText(v.dimmingLevel, "mid");
    copyText(v.dimmingSunrise, "07:00");
    copyText(v.dimmingSunset, "19:30");
    return v;
}

TEST(BusOutbound, ExactTexts)
{
    // The whole text is compared, so indentation counts too, including the last brace, which is
    // indented by four spaces. Whether a value is quoted is also fixed by kind: 11 writes
    // connectorId as the number 1, while 32 writes it as the text "1". Kind 10 with argument 16
    // gives a bare 16 as payload, but kind 3 with argument 0 gives an empty string. An argument
    // without a meaning can still produce a message, as 29 with 5 does with an empty data object.
    const struct {
        int kind, argument;
        const char *text;
    } cases[] = {
        {3, 0, "{\n    \"type\": \"command\",\n    \"data\": {\n        \"commandId\": 3,\n        \"payload\": \"\"\n    }\n    }"},
        {37, 0, "{\n    \"type\": \"command\",\n    \"data\": {\n        \"commandId\": 37,\n        \"payload\": \"\"\n    }\n    }"},
        {10, 16, "{\n    \"type\": \"command\",\n    \"data\": {\n        \"commandId\": 10,\n        \"payload\": 16\n    }\n    }"},
        {19, 11, "{\n    \"type\": \"command\",\n    \"data\": {\n        \"commandId\": 19,\n        \"payload\": 11\n    }\n    }"},
        {8, 0, "{\n    \"type\": \"AuthorizationResponse\",\n    \"idTagInfo\": {\n        \"status\": \"Accepted\",\n        \"idTag\": \"ABC123\"\n    }\n    }"},
        {8, 7, "{\n    \"type\": \"AuthorizationResponse\",\n    \"idTagInfo\": {\n        \"status\": \"Reject\",\n        \"idTag\": \"ABC123\"\n    }\n    }"},
        {11, 1, "{\n    \"type\": \"UnlockConnector\",\n    \"connectorId\": 1\n    }"},
        {34, 1, "{\n    \"type\": \"freeMode\",\n    \"data\": {\n        \"enabled\": \"true\"\n    }\n    }"},
        {34, 0, "{\n    \"type\": \"freeMode\",\n    \"data\": {\n        \"enabled\": \"false\"\n    }\n    }"},
        {51, 0, "{\n    \"type\": \"freeModeRFID\",\n    \"data\": {\n        \"value\": \"FREE1\"\n    }\n    }"},
        {29, 1, "{\n    \"type\": \"agentCommand\",\n    \"data\": {\n        \"command\": \"hardReset\"\n    }\n    }"},
        {29, 0, "{\n    \"type\": \"agentCommand\",\n    \"data\": {\n        \"command\": \"softReset\"\n    }\n    }"},
        {29, 5, "{\n    \"type\": \"agentCommand\",\n    \"data\": {}\n    }"},
        {25, 3, "{\n    \"type\": \"rfidAuthentication\",\n    \"data\": {\n        \"value\": \"NoConnection\"\n    }\n    }"},
        {25, 9, "{\n    \"type\": \"rfidAuthentication\",\n    \"data\": {\n        \"value\": \"Fail\"\n    }\n    }"},
        {27, 0, "{\n    \"type\": \"ReserveNow\",\n    \"expiryDate\": \"2026-12-26T12:00:00Z\",\n    \"connectorId\": \"1\",\n    \"idTag\": \"TAG1\",\n    \"reservationId\": \"42\"\n    }"},
        {30, 0, "{\n    \"type\": \"CancelReservation\",\n    \"reservationId\": \"42\"\n    }"},
        {28, 1, "{\n    \"type\": \"firmwareUpdate\",\n    \"data\": {\n        \"retrieveDate\": \"2026-12-26T10:00:00Z\",\n        \"location\": \"/var/lib/holmak/hmi_OTA.update\"\n    }\n    }"},
        {28, 0, "{\n    \"type\": \"firmwareUpdate\",\n    \"data\": {}\n    }"},
        {46, 1, "{\n    \"type\": \"installationSettings\",\n    \"data\": {\n        \"lockableCable\": 1\n    }\n    }"},
        {47, 0, "{\n    \"type\": \"installationSettings\",\n    \"data\": {\n        \"unbalancedLoadDetection\": 0\n    }\n    }"},
        {48, 0, "{\n    \"type\": \"generalSettings\",\n    \"data\": {\n        \"displayLanguage\": \"en\"\n    }\n    }"},
        {49, 0, "{\n    \"type\": \"generalSettings\",\n    \"data\": {\n        \"backlightDimmingLvl\": \"mid\",\n        \"backlightDimmingSunrise\": \"07:00\",\n        \"backlightDimmingSunset\": \"19:30\"\n    }\n    }"},
        {50, 0, "{\n    \"type\": \"generalSettings\",\n    \"data\": {\n        \"ledDimmingLevel\": \"mid\",\n        \"ledDimmingSunrise\": \"07:00\",\n        \"ledDimmingSunset\": \"19:30\"\n    }\n    }"},
        {31, 0, "{\n    \"type\": \"GeneralStatus\"\n    }"},
        {40, 0, "{\n    \"type\": \"acpwVersionRequest\"\n    }"},
        {41, 0, "{\n    \"type\": \"serialRequest\"\n    }"},
        {42, 0, "{\n    \"type\": \"cellularRequest\"\n    }"},
        {32, 1, "{\n    \"type\": \"ChangeAvailability\",\n    \"connectorId\": \"1\",\n    \"status\": \"Inoperative\"\n    }"},
        {32, 0, "{\n    \"type\": \"ChangeAvailability\",\n    \"connectorId\": \"1\",\n    \"status\": \"Operative\"\n    }"},
        {45, 1, "{\n    \"type\": \"ocppOffline\",\n    \"status\": true\n    }"},
        {45, 0, "{\n    \"type\": \"ocppOffline\",\n    \"status\": false\n    }"},
        {33, 1, "{\n    \"type\": \"ocppConnected\"\n    }"},
        {43, 0, "{\n    \"type\": \"ocppDisconnected\"\n    }"},
    };
    // One set of values serves all kinds, and each message picks the members it needs. Kinds 49
    // and 50 show this: both print "mid", "07:00" and "19:30" from the same dimming members, only
    // under different names.
    const BusMessageValues values = sampleValues();
    for (const auto &c : cases)
        EXPECT_EQ(build(c.kind, c.argument, values), c.text) << "kind " << c.kind << " argument " << c.argument;
}

TEST(BusOutbound, AuthorizationStatusTexts)
{
    // Arguments 5 and -1 have no status of their own here and both end as "Reject", so an unknown
    // result must never read as an acceptance.
    const struct {
        int argument;
        const char *status;
    } cases[] = {{0, "Accepted"}, {1, "Blocked"}, {2, "Expired"}, {3, "Invalid"},
                 {4, "ConcurrentTx"}, {31, "Timeout"}, {5, "Reject"}, {-1, "Reject"}};
    for (const auto &c : cases) {
        std::string text = build(BUS_AUTHORIZATION_RESPONSE, c.argument);
        // The closing quote and line break belong to the search text: they show that the status is
        // complete and is the last member. With a tag present a comma would follow it instead, as
        // in the exact texts for kind 8.
        EXPECT_NE(text.find(std::string("\"status\": \"") + c.status + "\"\n"), std::string::npos) << c.argument;
        // Searching for the name with its closing quote keeps the enclosing "idTagInfo" from
        // matching, since there the next character is an I.
        EXPECT_EQ(text.find("idTag\""), std::string::npos) << "no idTag member without a tag";
    }
}

class BusOutboundSend : public ::testing::Test {
protected:
    // The records are global, so without this reset a flag or tag set by one test would change
    // which frames the next one sees.
    void SetUp() override
    {
        resetRecords(1);
        captureRoutingFrames();
    }
};

// Covers a gap inside the range of kinds (9), the value zero, and 52, one above the highest kind
// in the exact text table. Each has to be dropped silently, without an empty frame.
TEST_F(BusOutboundSend, KindWithoutMessageSendsNothing)
{
    uart_message(9, 0);
    uart_message(0, 0);
    uart_message(52, 1);
    EXPECT_TRUE(takeRoutingFrames().empty());
}

TEST_F(BusOutboundSend, ConnectionNoticesAlternate)
{
    // Seven calls leave three frames. The first 1 announces the connection, the repeated 1 adds
    // nothing, and the 0 after it announces the loss. The third frame comes from the status kind,
    // which sends without looking at the gate; the arguments 2 and 7 produce nothing.
    uart_message(BUS_CONNECTION_NOTICE, 0);  // gate 1 at start: disconnected is not announced
    uart_message(BUS_CONNECTION_NOTICE, 1);
    uart_message(BUS_CONNECTION_NOTICE, 1);
    uart_message(BUS_CONNECTION_NOTICE, 0);
    uart_message(BUS_CONNECTION_NOTICE, 2);
    uart_message(BUS_CONNECTION_STATUS, 1);  // not gated
    uart_message(BUS_CONNECTION_STATUS, 7);
    std::vector<std::string> frames = takeRoutingFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(frames[0].find("\"ocppConnected\""), std::string::npos);
    EXPECT_NE(frames[1].find("\"ocppDisconnected\""), std::string::npos);
    EXPECT_NE(frames[2].find("\"ocppConnected\""), std::string::npos);
}

TEST_F(BusOutboundSend, AuthorizationResponseIdTagRules)
{
    // The middle members are written into the transaction state before sending; idTag is the tag
    // the frame must then carry.
    struct Case {
        const char *name;
        int argument;
        int remoteIdSend, rfidTagSend;
        uint8_t startRequested, remoteStartRequested;
        const char *remoteTag, *cardTag, *rfid, *accepted;
        const char *idTag;  // null: no idTag member
    };
    // For arguments other than 31 the send flags choose: remoteIdSend takes the remote tag, or the
    // card tag when that is empty, and rfidTagSend alone takes the value just read. For 31 the
    // start flags choose instead: startRequested takes the accepted tag and remoteStartRequested
    // the remote one. The last row proves the difference, as both send flags are set and still no
    // tag is sent.
    const Case cases[] = {
        {"remote start tag", 0, 1, 1, 0, 0, "REMOTE", "CARD", "RFID", "ACC", "REMOTE"},
        {"remote falls back to card", 0, 1, 0, 0, 0, "", "CARD", "RFID", "ACC", "CARD"},
        {"card read", 3, 0, 1, 0, 0, "REMOTE", "CARD", "RFID", "ACC", "RFID"},
        {"nothing to carry", 0, 0, 0, 1, 0, "REMOTE", "CARD", "RFID", "ACC", nullptr},
        {"timeout of a local acceptance", 31, 1, 1, 1, 0, "REMOTE", "CARD", "RFID", "ACC", "ACC"},
        {"timeout of a remote start", 31, 0, 1, 0, 1, "REMOTE", "CARD", "RFID", "ACC", "REMOTE"},
        {"timeout without a start", 31, 1, 1, 0, 0, "REMOTE", "CARD", "RFID", "ACC", nullptr},
    };
    for (const Case &c : cases) {
        // SetUp runs once per test, not per row, so the state has to be reset here or flags from
        // the previous row would leak in.
        resetRecords(1);
        TransactionState &t = transactionState;
        t.remote_id_send = c.remoteIdSend;
        t.rfid_tag_send = c.rfidTagSend;
        t.startRequested = c.startRequested;
        t.remoteStartRequested = c.remoteStartRequested;
        copyText(t.IdTagRemoteStart, c.remoteTag);
        copyText(t.cardIdTag, c.cardTag);
        copyText(t.rfidValue, c.rfid);
        copyText(t.acceptedRFID, c.accepted);
        uart_message(BUS_AUTHORIZATION_RESPONSE, c.argument);
        std::vector<std::string> frames = takeRoutingFrames();
        ASSERT_EQ(frames.size(), 1u) << c.name;
        size_t at = frames[0].find("\"idTag\": \"");
        if (!c.idTag) {
            EXPECT_EQ(at, std::string::npos) << c.name;
        } else {
            // Has to be fatal: with no match, at + 10 would wrap round to 9 and the next check
            // would compare unrelated text.
            ASSERT_NE(at, std::string::npos) << c.name;
            // The search text is 10 characters long, so at + 10 is where the tag begins. One
            // character more than the tag is compared, so a longer tag that merely starts with the
            // expected one fails at the closing quote.
            EXPECT_EQ(frames[0].substr(at + 10, strlen(c.idTag) + 1), std::string(c.idTag) + "\"") << c.name;
        }
        // The flag is used up by each response, even when the tag came from elsewhere, as in the
        // timeout of a local acceptance. Otherwise the next response could carry a stale remote
        // tag.
        EXPECT_EQ(t.remote_id_send, 0) << c.name;
    }
}

TEST_F(BusOutboundSend, RequestsClearTheirFlagsAndCommandsClearAuthorization)
{
    // All flags start at 1, so the check after the three requests fails if one of them leaves its
    // flag set.
    for (auto &flag : bootHeartbeatState.responseReceived)
        flag = 1;
    uart_message(BUS_BOARD_VERSION_REQUEST, 0);
    uart_message(BUS_SERIAL_REQUEST, 0);
    uart_message(BUS_CELLULAR_REQUEST, 0);
    for (auto &flag : bootHeartbeatState.responseReceived)
        EXPECT_EQ(flag, 0);
    // The flag is raised again before each kind, so a pass cannot be owed to the command before
    // it.
    for (int kind : {BUS_UNLOCK_CONNECTOR, BUS_FREE_MODE, BUS_FREE_MODE_RFID, BUS_AGENT_COMMAND}) {
        transactionState.authorize_flag = 1;
        uart_message(kind, 1);
        EXPECT_EQ(transactionState.authorize_flag, 0) << kind;
    }
    // Three requests and four commands: clearing a flag does not replace sending, and each call
    // still yields exactly one frame.
    EXPECT_EQ(takeRoutingFrames().size(), 7u);
}

TEST_F(BusOutboundSend, DocumentThatDoesNotFitIsNotSent)
{
    // Quotes are escaped, so these texts need twice their length.
    const char quotes[] = "\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"";
    // Four escaped texts together outgrow the message buffer. The message must then be dropped
    // whole, because a cut-off JSON text would be unreadable to the receiver.
    copyText(reservationState.expiryDate, quotes);
    copyText(reservationState.reservationConnectorText, quotes);
    copyText(reservationState.reservationIdTagText, quotes);
    copyText(reservationState.reservationIdText, quotes);
    uart_message(BUS_RESERVE_NOW, 0);
    EXPECT_TRUE(takeRoutingFrames().empty());
    // The same kind with short texts goes out, which shows that the texts' length caused the
    // silence and that a failed build does not block later messages.
    copyText(reservationState.expiryDate, "2026-12-26T12:00:00Z");
    copyText(reservationState.reservationConnectorText, "1");
    copyText(reservationState.reservationIdTagText, "TAG1");
    copyText(reservationState.reservationIdText, "42");
    uart_message(BUS_RESERVE_NOW, 0);
    ASSERT_EQ(takeRoutingFrames().size(), 1u);
}

}  // namespace
