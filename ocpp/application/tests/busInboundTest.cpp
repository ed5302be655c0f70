/*
 * Feeds JSON text to handleBusMessage and handleWebconfigMessage and checks what the handlers
 * leave behind: fields in the global records, frames on the routing bus, calls queued for the
 * central system, a state file, and the commands and sleeps recorded by fake seams. The records
 * are shared by all tests, so the fixture resets them before each one and the table tests reset
 * them again before each row. The mode given to resetRecords decides which message types are acted
 * on. State files go to a temporary directory that is removed afterwards.
 */
#include "bus/busInbound.h"
#include "config/ocppMode.h"
#include "records/records.h"
#include "station/stationPaths.h"
#include "testSupport.h"
#include "link/webSocketLinkState.h"
#include "link/senderRingBuffer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

class BusInbound : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRecords(1);
        captureRoutingFrames();
        // The tests compare commandsRun and sleepsTaken with exact lists, so both have to start
        // empty here.
        installFakeSeams();
        // Handlers write state files: keep them out of the machine's own /var/lib.
        char dir[] = "/tmp/ocpp-inbound-XXXXXX";
        // mkdtemp writes the final name over the X characters, which is why dir is a writable
        // array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(dir), nullptr);
        stationDir = dir;
        // All four paths share one directory, so a single remove_all in TearDown clears whatever a
        // handler wrote.
        stationPaths().holmakDir = stationDir;
        stationPaths().systemDir = stationDir;
        stationPaths().dataPartitionDir = stationDir;
        stationPaths().logDir = stationDir;
    }
    void TearDown() override
    {
        // The paths are global. Putting the defaults back keeps later tests in the same process
        // from using a directory that no longer exists.
        stationPaths() = StationPaths();
        std::filesystem::remove_all(stationDir);
    }
    std::string stationDir;
};

// One message with the OCPP mode it arrives in: 1 is on, 0 is off and -1 is not known yet. The
// check runs right after the message and reads the global records.
struct InboundCase {
    const char *message;
    int ocppEnabled;
    std::function<void()> check;
};

void runCases(const std::vector<InboundCase> &cases)
{
    for (const InboundCase &c : cases) {
        // Each row starts from default records, so its check shows the effect of one message
        // alone. A test that depends on an earlier message can't use this helper, as
        // CurrentOfferedZeroKeepsThePreviousLimit shows.
        resetRecords(c.ocppEnabled);
        handleBusMessage(c.message);
        SCOPED_TRACE(c.message);
        c.check();
    }
}

TEST_F(BusInbound, MessagesSetTheirRecordFields)
{
    // References, not copies: the checks have to see the records as they are after each row's
    // reset and message.
    const ConnectorState &cs = connectorState;
    const MeterReadings &m = meterReadings;
    // Scaled values are cut, not rounded: a voltage of 230512 becomes 230 and 1999 becomes 1.
    // Power and energy are summed over the phases, so 1000, 2000 and 3000 give 6000. The number of
    // phases is translated, not copied: a value of 1 is stored as 3, and 3 as 1. Energy accepts
    // the largest signed 32-bit number and the fault state the largest unsigned one. An offered
    // current of 0 leaves limit and reason at their default of -1.
    runCases({
        {R"({"type":"voltageEvent","data":{"P1":230512,"P2":229000,"P3":1999}})", 1,
         [&] { EXPECT_EQ(m.voltage[0], 230); EXPECT_STREQ(m.voltageText[1], "229"); EXPECT_EQ(m.voltage[2], 1); }},
        {R"({"type":"currentEvent","data":{"P1":16432,"P2":999,"P3":0}})", 1,
         [&] {
             // 16432 splits into 16 whole amps and 4 tenths, since 432 is left over, and the text
             // is 16.4.
             EXPECT_EQ(m.currentAmps[0], 16); EXPECT_EQ(m.currentTenths[0], 4); EXPECT_STREQ(m.currentText[0], "16.4");
             // The text is cut as well: 999 shows as 0.9, not 1.0, while the milliamp field keeps
             // the full value.
             EXPECT_EQ(m.currentMilliamps[1], 999); EXPECT_STREQ(m.currentText[1], "0.9"); EXPECT_STREQ(m.currentText[2], "0.0");
         }},
        {R"({"type":"activePowerEvent","data":{"P1":1000,"P2":2000,"P3":3000}})", 1,
         [&] { EXPECT_EQ(m.totalActivePower, 6000); EXPECT_STREQ(m.activePowerText[2], "3000"); }},
        {R"({"type":"totalEnergyEvent","data":{"P1":10,"P2":20,"P3":30}})", 1,
         [&] { EXPECT_EQ(m.totalEnergy, 60); EXPECT_EQ(m.energy[1], 20); }},
        {R"({"type":"totalEnergyEvent","data":{"P1":2147483647,"P2":1,"P3":0}})", 1,
         [&] { EXPECT_EQ(m.energy[0], 2147483647); }},
        {R"({"type":"pilotState","data":{"value":2}})", 1, [&] { EXPECT_EQ(getPilotState(), 2); }},
        {R"({"type":"numberOfPhases","data":{"value":1}})", 1, [&] { EXPECT_EQ(cs.numberOfPhases, 3); }},
        {R"({"type":"numberOfPhases","data":{"value":3}})", 1, [&] { EXPECT_EQ(cs.numberOfPhases, 1); }},
        {R"({"type":"faultState","data":{"value":4294967295}})", 1, [&] { EXPECT_EQ(cs.faultState, 4294967295u); }},
        {R"({"type":"proximityState","data":{"value":3}})", 1, [&] { EXPECT_EQ(cs.proximityValue, 3); }},
        {R"({"type":"lockableCable","data":{"value":1}})", 1, [&] { EXPECT_EQ(cs.lockableCableValue, 1); }},
        {R"({"type":"factorySettings","meterType":"MID3"})", 0, [&] { EXPECT_STREQ(stationBusIdentity.meterType, "MID3"); }},
        {R"({"type":"midInfo","serialNo":"M123"})", 0,
         [&] { EXPECT_STREQ(stationBusIdentity.midSerialNumber, "M123"); EXPECT_EQ(stationBusIdentity.midSerialReceived, 1); }},
        {R"({"type":"rfidAlarm","data":{"value":"tamper"}})", 1, [&] { EXPECT_STREQ(stationBusIdentity.rfidAlarmText, "tamper"); }},
        {R"({"type":"acpwVersionResponse","data":{"value":"2.4.1"}})", -1,
         [&] { EXPECT_STREQ(bootHeartbeatState.boardVersionText, "2.4.1"); EXPECT_EQ(bootHeartbeatState.responseReceived[RESPONSE_BOARD_VERSION], 1); }},
        {R"({"type":"serialResponse","data":{"value":"SN0001"}})", 0,
         [&] { EXPECT_STREQ(stationBusIdentity.serialNumber, "SN0001"); EXPECT_EQ(bootHeartbeatState.responseReceived[RESPONSE_SERIAL], 1); }},
        {R"({"type":"cellularResponse","data":{"IMEI":"35","IMSI":"28","ICCID":"89"}})", 0,
         [&] {
             // One message fills three texts but sets a single response flag.
             EXPECT_STREQ(stationBusIdentity.imei, "35"); EXPECT_STREQ(stationBusIdentity.imsi, "28");
             EXPECT_STREQ(stationBusIdentity.iccid, "89"); EXPECT_EQ(bootHeartbeatState.responseReceived[RESPONSE_CELLULAR], 1);
         }},
        {R"({"type":"maximumCurrent","data":{"value":16}})", 1,
         [&] { EXPECT_EQ(cs.maximumCurrent, 16); EXPECT_STREQ(cs.maximumCurrentText, "16"); }},
        {R"({"type":"currentOfferedEv","data":{"value":{"current":13,"reason":9}}})", 1,
         [&] { EXPECT_EQ(cs.charging_profile_current_limit, 13); EXPECT_EQ(cs.currentOfferedReason, 9); EXPECT_STREQ(cs.currentLimitText, "13"); }},
        {R"({"type":"currentOfferedEv","data":{"value":{"current":0,"reason":0}}})", 1,
         [&] { EXPECT_EQ(cs.charging_profile_current_limit, -1); EXPECT_EQ(cs.currentOfferedReason, -1); }},
        {R"({"type":"ChargeStationStatusNotification","status":"Normal"})", -1,
         [&] { EXPECT_STREQ(cs.extended_status, "Normal"); EXPECT_TRUE(isChargeStationInitialized()); }},
        {R"({"type":"AuthorizationStatus","status":"Start"})", 1,
         [&] { EXPECT_EQ(transactionState.authorize_flag, 1); EXPECT_STREQ(cs.authorize_status, "Start"); }},
        {R"({"type":"AuthorizationStatus","status":"Finish"})", 1, [&] { EXPECT_EQ(transactionState.authorize_flag, 0); }},
        // Types that need OCPP are ignored while it is off or not known yet.
        {R"({"type":"pilotState","data":{"value":2}})", 0, [&] { EXPECT_EQ(getPilotState(), -1); }},
        {R"({"type":"Authorize","idTag":"abc"})", -1, [&] { EXPECT_STREQ(transactionState.rfidValue, ""); }},
        {R"({"type":"maximumCurrent","data":{"value":16}})", 0, [&] { EXPECT_EQ(cs.maximumCurrent, 32); }},
    });
}

TEST_F(BusInbound, CurrentOfferedZeroKeepsThePreviousLimit)
{
    // Both messages go to the same records without a reset between them. The zero in the second
    // must leave the whole pair of 10 and 1 alone, not just the current.
    handleBusMessage(R"({"type":"currentOfferedEv","data":{"value":{"current":10,"reason":1}}})");
    handleBusMessage(R"({"type":"currentOfferedEv","data":{"value":{"current":0,"reason":0}}})");
    EXPECT_EQ(connectorState.charging_profile_current_limit, 10);
    EXPECT_EQ(connectorState.currentOfferedReason, 1);
}

TEST_F(BusInbound, BadInputChangesNothing)
{
    // Covers text that isn't JSON, a wrong top-level type, a missing or non-string type, values of
    // the wrong kind and values out of range. For the fault state, -1 and 4294967296 lie just
    // outside the unsigned 32-bit range, whose top value 4294967295 is accepted in
    // MessagesSetTheirRecordFields. One entry has the type name as a value but no data, so finding
    // that text in the message must not be enough.
    const char *const messages[] = {
        "not json at all",
        "",
        "[1,2,3]",
        R"({"data":{"value":2}})",
        R"({"type":"pilotState","data":{"value":"abc"}})",
        R"({"type":"pilotState","data":{"value":{"x":1}}})",
        R"({"type":"pilotState","data":{"value":99999999999}})",
        R"({"type":"pilotState","data":{"value":2})",  // cut off
        R"({"type":"pilotState","value":"pilotState"})",
        R"({"type":"voltageEvent","data":{"P1":true,"P2":"1e3"}})",
        R"({"type":"faultState","data":{"value":-1}})",
        R"({"type":"faultState","data":{"value":4294967296}})",
        R"({"type":"currentOfferedEv","data":{"value":{"current":"x","reason":1}}})",
        R"({"type":"currentOfferedEv","data":{"value":{"reason":1}}})",
        R"({"type":["pilotState"],"data":{"value":2}})",
        R"({"type":"no such type"})",
    };
    // The records are not reset between messages, so a field changed by any of them is still
    // visible to the checks after the loop.
    for (const char *message : messages) {
        handleBusMessage(message);
        EXPECT_EQ(getPilotState(), -1) << message;
    }
    EXPECT_EQ(meterReadings.voltage[0], 0);
    EXPECT_EQ(connectorState.faultState, 0u);
    EXPECT_EQ(connectorState.charging_profile_current_limit, -1);

    // Length alone is no reason to refuse a message: 70000 padding characters are accepted. The 7
    // stored here is also the marker for the next step.
    std::string huge = R"({"type":"pilotState","data":{"value":7},"pad":")" + std::string(70000, 'x') + "\"}";
    handleBusMessage(huge.c_str());  // whole, it is still one valid message
    EXPECT_EQ(getPilotState(), 7);
    // The list holds 201 numbers, so this message fails on its token count although it is valid
    // JSON. Its value 5 must not replace the 7.
    std::string many = R"({"type":"pilotState","list":[)";
    for (int i = 0; i < 200; i++)
        many += "1,";
    many += R"(1],"data":{"value":5}})";
    handleBusMessage(many.c_str());  // more tokens than a bus message may have
    EXPECT_EQ(getPilotState(), 7);
    EXPECT_TRUE(commandsRun.empty());
    EXPECT_TRUE(takeRoutingFrames().empty());
}

TEST_F(BusInbound, CardReads)
{
    const struct {
        const char *message;
        int availability;
        const char *rfidValue;
        int rfidTagSend;
    } cases[] = {
        {R"({"type":"Authorize","idTag":"abc123"})", 1, "ABC123", 1},
        {R"({"type":"Authorize","idTag":"04a1b2c3d4e5f60718293a4b"})", 1, "", 0},  // 24 characters: refused
        {R"({"type":"Authorize","idTag":"0123456789abcdefghij"})", 1, "0123456789ABCDEFGHIJ", 1},
        {R"({"type":"Authorize","idTag":""})", 1, "", 0},
        {R"({"type":"Authorize"})", 1, "", 0},
        {R"({"type":"Authorize","idTag":"protocol_err"})", 1, "", 0},
        {R"({"type":"Authorize","idTag":"abc"})", 0, "ABC", 0},  // Inoperative: not handled
        {R"({"type":"Authorize","idTag":"ab\u00e9"})", 1, "AB\\U00E9", 1},
    };
    for (const auto &c : cases) {
        resetRecords(1);
        // Set after the reset, so that the row's availability is the one the handler sees.
        connectorState.chargerAvailability = c.availability;
        handleBusMessage(c.message);
        EXPECT_STREQ(transactionState.rfidValue, c.rfidValue) << c.message;
        EXPECT_EQ(transactionState.rfid_tag_send, c.rfidTagSend) << c.message;
    }
}

TEST_F(BusInbound, RestartsThroughTheServiceManager)
{
    handleBusMessage(R"({"type":"interfacesUpdate"})");
    handleBusMessage(R"({"type":"ocppUpdate"})");
    // The third request arrives with OCPP switched off and must still restart the service, unlike
    // the types that are ignored in that mode.
    ocpp_enabled_flag = 0;
    handleBusMessage(R"({"type":"interfacesUpdate"})");
    EXPECT_EQ(commandsRun, (std::vector<std::string>{"systemctl restart ocpp", "systemctl restart ocpp",
                                                     "systemctl restart ocpp"}));
}

TEST_F(BusInbound, WebconfigFeedTakesOnlyItsNotices)
{
    // The first four messages have types that handleBusMessage acts on. From this feed they must
    // change no record, send no reply and run no command.
    handleWebconfigMessage(R"({"type":"Authorize","idTag":"abc"})");
    handleWebconfigMessage(R"({"type":"pilotState","data":{"value":2}})");
    handleWebconfigMessage(R"({"type":"FirmwareUpdateStatus","status":"Installing"})");
    handleWebconfigMessage(R"({"type":"getOcppConnectionStatus"})");
    EXPECT_STREQ(transactionState.rfidValue, "");
    EXPECT_EQ(getPilotState(), -1);
    EXPECT_STREQ(stationBusIdentity.firmwareUpdateStatus, "");
    EXPECT_TRUE(takeRoutingFrames().empty());
    EXPECT_TRUE(commandsRun.empty());
    // Sent last, so the one command in the list can only come from this message.
    handleWebconfigMessage(R"({"type":"interfacesUpdate"})");
    EXPECT_EQ(commandsRun, std::vector<std::string>{"systemctl restart ocpp"});
}

TEST_F(BusInbound, InstallationUpdateWaitsThreeSeconds)
{
    handleBusMessage(R"({"type":"installationUpdate"})");
    // The wait is made of three one-second sleeps, and the exact list would also fail on a single
    // sleep of three.
    EXPECT_EQ(sleepsTaken, (std::vector<unsigned int>{1, 1, 1}));
}

TEST_F(BusInbound, ConnectionStatusRequestIsAnswered)
{
    handleBusMessage(R"({"type":"getOcppConnectionStatus"})");
    // The same request is sent before and after this change, so the two replies differ only
    // because of the link state.
    webSocketLinkState.ws_established = 1;
    handleBusMessage(R"({"type":"getOcppConnectionStatus"})");
    std::vector<std::string> frames = takeRoutingFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The quotes are part of the search, so the whole JSON string has to match and not a piece of
    // a longer word.
    EXPECT_NE(frames[0].find("\"ocppDisconnected\""), std::string::npos);
    EXPECT_NE(frames[1].find("\"ocppConnected\""), std::string::npos);
}

TEST_F(BusInbound, FirmwareStatusKeepsTheAvailabilityTheStationHad)
{
    // Installing always takes the station to 0, and the second status must bring back what was
    // there before, not simply 1. A start of 0 stays 0 after Installed, while a start of 1 goes 1,
    // 0, 1. Of these rows, only Installed with OCPP off asks for a reset afterwards.
    const struct {
        int ocppEnabled;
        int availability;
        const char *second;
        int availabilityAfter;
        int resetAfterFirmware;
    } cases[] = {
        {1, 0, "Installed", 0, 0},  // set Inoperative by the central system: stays so
        {1, 1, "Installed", 1, 0},
        {1, 0, "InstallationFailed", 0, 0},
        {0, 1, "Installed", 1, 1},
    };
    for (const auto &c : cases) {
        resetRecords(c.ocppEnabled);
        bootHeartbeatState.bootAccepted = 1;
        connectorState.chargerAvailability = c.availability;
        handleBusMessage(R"({"type":"FirmwareUpdateStatus","status":"Installing"})");
        EXPECT_EQ(connectorState.chargerAvailability, 0);
        // With the boot accepted the stored status ends as Idle, so nothing is left over to report
        // later. Before the boot it is kept, as FirmwareStatusBeforeTheBootIsKept checks.
        EXPECT_STREQ(stationBusIdentity.firmwareUpdateStatus, "Idle");
        std::string message = std::string(R"({"type":"FirmwareUpdateStatus","status":")") + c.second + "\"}";
        handleBusMessage(message.c_str());
        EXPECT_EQ(connectorState.chargerAvailability, c.availabilityAfter) << c.second;
        EXPECT_EQ(pendingCommandState.resetAfterFirmware, c.resetAfterFirmware) << c.second;
    }
}

// The actions and statuses queued for the central system, oldest first.
std::vector<std::string> queuedStatuses()
{
    std::vector<std::string> statuses;
    // The extra byte leaves room for the terminator after a frame of full length.
    static char frame[OUTGOING_FRAME_MAX + 1];
    uint8_t connectorId = 0;
    // Takes records until the queue is empty, so each call returns only what was queued since the
    // one before. The connector id from the queue goes unused; the text is built from the payload.
    while (takeSenderRecord(frame, sizeof frame, &connectorId)) {
        nlohmann::json call = nlohmann::json::parse(frame);
        std::string text = call[2].get<std::string>() + " " + call[3]["status"].get<std::string>();
        // Only some calls name a connector. The results look like "StatusNotification Unavailable
        // 0" or, without one, "FirmwareStatusNotification Installing".
        if (call[3].contains("connectorId"))
            text += " " + std::to_string(call[3]["connectorId"].get<int>());
        statuses.push_back(text);
    }
    return statuses;
}

TEST_F(BusInbound, FirmwareStatusIsReportedAfterAnAcceptedBoot)
{
    // The exact lists below allow no leftovers, so the queue has to start empty.
    initializeSenderRingBuffer();
    bootHeartbeatState.bootAccepted = 1;
    handleBusMessage(R"({"type":"FirmwareUpdateStatus","status":"Installing"})");
    // The order counts: the firmware status goes out before the two connector reports.
    EXPECT_EQ(queuedStatuses(), std::vector<std::string>({"FirmwareStatusNotification Installing",
                                                          "StatusNotification Unavailable 0",
                                                          "StatusNotification Unavailable 1"}));
    // Success and failure both end the update, and each is followed by an Available report for
    // connector 0 alone. The second round runs without a new Installing in between.
    for (const char *status : {"Installed", "InstallationFailed"}) {
        handleBusMessage((std::string(R"({"type":"FirmwareUpdateStatus","status":")") + status + "\"}").c_str());
        EXPECT_EQ(queuedStatuses(), std::vector<std::string>({std::string("FirmwareStatusNotification ") + status,
                                                              "StatusNotification Available 0"}));
    }
    handleBusMessage(R"({"type":"FirmwareUpdateStatus","status":"Downloading"})");
    EXPECT_TRUE(queuedStatuses().empty());
    // With the boot no longer accepted, the same Installed message queues nothing.
    bootHeartbeatState.bootAccepted = 0;
    handleBusMessage(R"({"type":"FirmwareUpdateStatus","status":"Installed"})");
    EXPECT_TRUE(queuedStatuses().empty()) << "kept for the boot";
}

TEST_F(BusInbound, FirmwareStatusBeforeTheBootIsKept)
{
    // The boot has not been accepted here, since the test sets no such flag after the fixture's
    // reset. The status therefore stays in the record as Installed instead of going to Idle.
    handleBusMessage(R"({"type":"FirmwareUpdateStatus","status":"Installed"})");
    EXPECT_STREQ(stationBusIdentity.firmwareUpdateStatus, "Installed");
    EXPECT_EQ(connectorState.chargerAvailability, 1);
    // Kept in its file too, so that it is reported after the boot even across a restart.
    std::ifstream file(stationDir + "/FirmwareUpdateStatusFile.json");
    // The parentheses around the first iterator matter: without them the line would declare a
    // function instead of reading the file.
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("Installed"), std::string::npos);
}

TEST_F(BusInbound, StationStatusNotYetInitialized)
{
    // The empty text counts as not initialized, so a station that has sent no status yet is not
    // taken for ready.
    for (const char *status : {"", "Initializing", "InstallingFirmware"}) {
        copyText(connectorState.extended_status, status);
        EXPECT_FALSE(isChargeStationInitialized()) << status;
    }
    // Readiness does not require Normal; waiting for a connection is enough.
    copyText(connectorState.extended_status, "WaitingForConnection");
    EXPECT_TRUE(isChargeStationInitialized());
}

}  // namespace
