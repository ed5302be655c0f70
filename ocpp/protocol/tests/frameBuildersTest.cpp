/*
 * Calls the request and answer builders and compares what they put into the send queue, mostly
 * byte for byte. A check takes the oldest queued frame, splits it with the frame parser and looks
 * at its payload and at the connector it was queued for. The request builders choose their own
 * unique ids, so their frames are compared by payload, while answers carry an id given by the test
 * and are compared whole. Queue, id slots, records and station identity are shared state, which
 * the fixture puts back before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "authorize.h"
#include "bootNotification.h"
#include "dataTransfer.h"
#include "frames/oneMemberAnswers.h"
#include "config/configStore.h"
#include "heartbeat.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "diagnosticsStatusNotification.h"
#include "firmwareStatusNotification.h"
#include "securityEventNotification.h"
#include "setChargingProfile.h"
#include "signCertificate.h"
#include "station/stationIdentity.h"
#include "statusNotification.h"
#include "startup/layerHooks.h"
#include "testSupport.h"

namespace {

// An untouched Queued, with empty text and connector -1, means the queue was empty; 0 could not
// serve for that, as it is a connector id in real frames.
struct Queued {
    std::string text;
    int connector = -1;
};

// Removes the oldest record, so successive calls return frames in the order they were queued.
Queued takeQueued()
{
    char text[OUTGOING_FRAME_MAX + 1];
    uint8_t connector = 0;
    Queued queued;
    if (takeSenderRecord(text, sizeof text, &connector)) {
        queued.text = text;
        queued.connector = connector;
    }
    return queued;
}

// The payload object of a queued frame.
std::string payloadOf(const std::string &frame)
{
    // A frame that does not split comes back as a marked text, which fails the comparison and
    // shows the frame in the message.
    OcppJFrameParts parts;
    if (splitOcppJFrame(frame.c_str(), frame.size(), parts) != FRAME_OK)
        return "<malformed " + frame + ">";
    // An answer has no action name, so its payload is complete as it stands. For a request the
    // parser's payload still begins with the action, and the cut at the first brace turns
    // "Heartbeat",{} into {}.
    if (parts.messageType == '3')
        return parts.payload;
    return parts.payload.substr(parts.payload.find('{'));
}

// Connects the layers and sets the three configuration values the builders under test depend on.
class FrameBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        installFakeSeams();
        initializeSenderRingBuffer();
        clearRequestIdSlots();
        connectLayers();
        setConfigValue(ConfigKey::BootNotificationAfterConnectionLoss, "true");
        setConfigValue(ConfigKey::HeartbeatInterval, "60");
        setConfigValue(ConfigKey::AuthorizeRemoteTxRequests, "false");
        // Held to the end of SetUp, as the identity is guarded by its own lock. Empty model and
        // vendor texts make the boot request fall back to its defaults.
        std::lock_guard<std::mutex> hold(stationIdentity.lock);
        stationIdentity.modelInfo.clear();
        stationIdentity.vendorInfo.clear();
        stationIdentity.projectVersion = "2.1.0";
    }
};

}  // namespace

TEST_F(FrameBuilders, BootNotificationWithoutFactoryDataUsesTheDefaults)
{
    // The board version forms the second half of firmwareVersion: "2.1.0" and "NA" become
    // "2.1.0-NA".
    copyText(bootHeartbeatState.boardVersionText, "NA");
    bootNotificationRequest();
    Queued queued = takeQueued();
    EXPECT_EQ(queued.connector, 1);
    // Compared with its indentation and member order, so a change of layout alone fails this test
    // as well.
    EXPECT_EQ(payloadOf(queued.text), "{\n"
                                      "    \"chargePointModel\": \"NQX36\",\n"
                                      "    \"chargePointVendor\": \"HOLMAK\",\n"
                                      "    \"chargePointSerialNumber\": \"1234567890123456\",\n"
                                      "    \"firmwareVersion\": \"2.1.0-NA\",\n"
                                      "    \"meterType\": \"internal\",\n"
                                      "    \"chargeBoxSerialNumber\": \"1234567890123456\"\n"
                                      "    }");
    EXPECT_EQ(bootHeartbeatState.bootAwaitingAnswer, 1);
    // The answer to this id is routed to the BootNotification parser.
    OcppJFrameParts parts;
    splitOcppJFrame(queued.text.c_str(), queued.text.size(), parts);
    EXPECT_EQ(takeRequestIdSlot(parts.uniqueId), SLOT_BOOT_NOTIFICATION);
}

TEST_F(FrameBuilders, BootNotificationTextsAreCutToTheirSchemaLengths)
{
    {
        // The inner braces end the lock before the boot request is built from these texts.
        std::lock_guard<std::mutex> hold(stationIdentity.lock);
        stationIdentity.modelInfo = std::string(30, 'M');
        stationIdentity.vendorInfo = std::string(23, 'V');
        stationIdentity.projectVersion = std::string(40, 'p');
    }
    copyText(bootHeartbeatState.boardVersionText, std::string(20, 'b').c_str());
    copyText(stationBusIdentity.serialNumber, std::string(30, 's').c_str());
    copyText(stationBusIdentity.imsi, std::string(25, '1').c_str());
    copyText(stationBusIdentity.iccid, std::string(25, '2').c_str());
    copyText(stationBusIdentity.midSerialNumber, std::string(30, 'm').c_str());
    // Switches meterType from "internal" to "MID" and brings in the meter's serial number.
    stationBusIdentity.midSerialReceived = 1;
    bootNotificationRequest();
    std::string payload = payloadOf(takeQueued().text);
    // The closing quote is part of the searched text: 20 letters followed by a quote prove the
    // cut, whereas 20 letters alone would also be found in an uncut text of 30.
    EXPECT_NE(payload.find("\"chargePointModel\": \"" + std::string(20, 'M') + "\""), std::string::npos) << payload;
    EXPECT_NE(payload.find("\"chargePointVendor\": \"" + std::string(20, 'V') + "\""), std::string::npos);
    EXPECT_NE(payload.find("\"chargePointSerialNumber\": \"" + std::string(25, 's') + "\""), std::string::npos);
    // The limit of 50 applies to the joined text: 40 characters of project version, the dash and 9
    // of the 20 board version characters.
    EXPECT_NE(payload.find("\"firmwareVersion\": \"" + std::string(40, 'p') + "-" + std::string(9, 'b') + "\""),
              std::string::npos);
    EXPECT_NE(payload.find("\"meterSerialNumber\": \"" + std::string(25, 'm') + "\""), std::string::npos);
    EXPECT_NE(payload.find("\"meterType\": \"MID\""), std::string::npos);
    EXPECT_NE(payload.find("\"imsi\": \"" + std::string(20, '1') + "\""), std::string::npos);
    EXPECT_NE(payload.find("\"iccid\": \"" + std::string(20, '2') + "\""), std::string::npos);
}

TEST_F(FrameBuilders, NoBootAfterConnectionLossIsAnsweredInternally)
{
    setConfigValue(ConfigKey::BootNotificationAfterConnectionLoss, "false");
    bootNotificationRequest();
    EXPECT_FALSE(takeQueued().text.empty());  // the first boot after start leaves the station

    // Imitates a reconnect after an earlier boot: not accepted at the moment, but booted once
    // since the start.
    bootHeartbeatState.bootAccepted = 0;
    bootHeartbeatState.bootedOnce = 1;
    bootNotificationRequest();
    // Nothing is queued and no answer is awaited, yet the session counts as accepted, with the
    // configured heartbeat interval of 60 unchanged.
    EXPECT_TRUE(takeQueued().text.empty());
    EXPECT_EQ(bootHeartbeatState.bootAccepted, 1);
    EXPECT_EQ(bootHeartbeatState.bootAwaitingAnswer, 0);
    EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), 60);
    EXPECT_TRUE(commandsRun.empty());  // the station's own time is not set again
}

TEST_F(FrameBuilders, HeartbeatAndAuthorize)
{
    heartbeatRequest();
    EXPECT_EQ(payloadOf(takeQueued().text), "{}");

    // 26 letters go in and 20 come out, A to T, the longest idTag allowed in a frame.
    authorizeRequest("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Queued queued = takeQueued();
    EXPECT_EQ(payloadOf(queued.text), "{\"idTag\":\"ABCDEFGHIJKLMNOPQRST\"}");
    EXPECT_EQ(transactionState.authorizeAwaitingAnswer, 1);
    // The kept copy equals the queued frame including its unique id, not only its payload.
    EXPECT_EQ(std::string(transactionState.authorizeFrame), queued.text);
}

TEST_F(FrameBuilders, StatusNotificationCarriesAPendingVendorErrorOnce)
{
    copyText(connectorState.pendingVendorErrorText, "E42");
    statusNotificationRequest("Faulted", "OtherError", 0, "2024-01-02T03:04:05Z");
    Queued first = takeQueued();
    EXPECT_EQ(first.connector, 0);
    EXPECT_EQ(payloadOf(first.text), "{\"connectorId\":0,\"errorCode\":\"OtherError\",\"status\":\"Faulted\","
                                     "\"timestamp\":\"2024-01-02T03:04:05Z\",\"vendorErrorCode\":\"E42\"}");
    // The first request used up the vendor error, so the member must be missing here, not empty.
    statusNotificationRequest("Available", "NoError", 1, "2024-01-02T03:04:06Z");
    EXPECT_EQ(payloadOf(takeQueued().text), "{\"connectorId\":1,\"errorCode\":\"NoError\",\"status\":\"Available\","
                                            "\"timestamp\":\"2024-01-02T03:04:06Z\"}");
}

TEST_F(FrameBuilders, StationEventsAndTheSlaveProfile)
{
    firmwareStatusNotificationRequest("Installed");
    EXPECT_EQ(payloadOf(takeQueued().text), "{\"status\":\"Installed\"}");
    // Only the firmware status has this side effect; it is checked before the next builder runs.
    EXPECT_EQ(pendingCommandState.firmwareRetryWanted, 1);
    diagnosticsStatusNotificationRequest("Uploaded");
    EXPECT_EQ(payloadOf(takeQueued().text), "{\"status\":\"Uploaded\"}");
    SecurityEventNotificationRequest("StartupOfTheDevice", "2024-01-02T03:04:05Z", "boot");
    EXPECT_EQ(payloadOf(takeQueued().text),
              "{\"type\":\"StartupOfTheDevice\",\"timestamp\":\"2024-01-02T03:04:05Z\",\"techInfo\":\"boot\"}");
    setChargingProfileRequest(3, 16);
    // Queued for connector 3 itself, not for the station's own connector 1.
    Queued slave = takeQueued();
    EXPECT_EQ(slave.connector, 3);
    EXPECT_EQ(payloadOf(slave.text), "{\"connectorId\":3,\"limit\":16}");
}

TEST_F(FrameBuilders, TheSlaveProfileIsBuiltOnlyForSlaveConnectors)
{
    // Anything queued for another connector would reach the central system,
    // and the slave's message is no OCPP charging profile.
    for (int connector : {-1, 0, 1, 6, 255}) {
        setChargingProfileRequest(connector, 16);
        EXPECT_TRUE(takeQueued().text.empty()) << "connector " << connector;
    }
    // The two ends of the range, which must both be let through.
    for (int connector : {2, 5}) {
        setChargingProfileRequest(connector, 10);
        EXPECT_EQ(takeQueued().connector, connector);
    }
}

TEST_F(FrameBuilders, ACutDocumentIsNeverSent)
{
    // 12000 characters exceed the 10000-byte payload buffer, so the document is cut and the whole
    // request has to be dropped.
    std::string csr(12000, 'c');
    signCertificateRequest(csr.c_str());
    EXPECT_TRUE(takeQueued().text.empty());
    // The text holds a backslash and an n as two characters, since the CSR arrives already
    // escaped. The expected payload has them unchanged: a second escaping would double the
    // backslash.
    signCertificateRequest("-----BEGIN CERTIFICATE REQUEST-----\\nMIIB\\n-----END CERTIFICATE REQUEST-----\\n");
    EXPECT_EQ(payloadOf(takeQueued().text),
              "{\"csr\":\"-----BEGIN CERTIFICATE REQUEST-----\\nMIIB\\n-----END CERTIFICATE REQUEST-----\\n\"}");
}

TEST_F(FrameBuilders, CallResultsAnswerTheIdTheyAreGiven)
{
    // These builders share one signature and differ in the member and layout they write:
    // getDiagnosticsResponse puts the same text into fileName, and changeConfigurationResponse
    // writes an indented object.
    struct Case {
        void (*build)(const char *, const char *);
        const char *expected;
    } cases[] = {
        {resetResponse, "[3,\"r1\",{\"status\":\"Accepted\"}]"},
        {changeConfigurationResponse, "[3,\"r1\",{\n    \"status\": \"Accepted\"\n    }]"},
        {getDiagnosticsResponse, "[3,\"r1\",{\"fileName\":\"Accepted\"}]"},
    };
    for (const Case &c : cases) {
        c.build("r1", "Accepted");
        EXPECT_EQ(takeQueued().text, c.expected);
    }
    // Two answers are queued before either is taken, which shows that the id comes from the caller
    // and not from a value the second call would overwrite.
    resetResponse("first", "Accepted");
    resetResponse("second", "Rejected");
    EXPECT_EQ(takeQueued().text, "[3,\"first\",{\"status\":\"Accepted\"}]");
    EXPECT_EQ(takeQueued().text, "[3,\"second\",{\"status\":\"Rejected\"}]");

    dataTransferResponse("d1");
    EXPECT_EQ(takeQueued().text, "[3,\"d1\",{\"status\":\"Rejected\"}]");
    sendEmptyCallResult("u1");
    EXPECT_EQ(takeQueued().text, "[3,\"u1\",{}]");
    getLocalListVersionResponse("l1", 7);
    EXPECT_EQ(takeQueued().text, "[3,\"l1\",{\"listVersion\":7}]");

    // Starts from a nonzero value to show that the answer to a remote start also resets this
    // field.
    transactionState.remote_start_message_received = 2;
    remoteStartTransactionResponse("rs", "Rejected");
    EXPECT_EQ(transactionState.remote_start_message_received, 0);
    EXPECT_EQ(takeQueued().text, "[3,\"rs\",{\"status\":\"Rejected\"}]");
}
