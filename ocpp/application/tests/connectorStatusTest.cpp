// The connector status notifier, step by step: what each sequence of pilot,
// proximity, availability and fault reports for connectors 0 and 1, and what
// it must not report again.
#include "testStation.h"

#include "connectorStatus/statusNotifier.h"
#include "link/senderRingBuffer.h"
#include "link/webSocketLinkState.h"
#include "records/records.h"
#include "testSupport.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using Reports = std::vector<std::string>;  // "connector:status", with "/errorCode/vendorErrorCode" when faulted

// One notifier step and what it reported.
Reports step()
{
    statusNotificationStep();
    Reports reports;
    for (const OutgoingFrame &frame : drainSenderRing()) {
        json payload = json::parse(frame.text)[3];
        std::string report = std::to_string(payload["connectorId"].get<int>()) + ":" + payload["status"].get<std::string>();
        if (payload["status"] == "Faulted")
            report += "/" + payload["errorCode"].get<std::string>() + "/" + payload.value("vendorErrorCode", "");
        else
            EXPECT_EQ(payload["errorCode"], "NoError") << frame.text;
        reports.push_back(report);
    }
    return reports;
}

bool stopCommandSent()
{
    bool stop = false;
    for (const std::string &frame : takeSmartFrames())
        stop = stop || json::parse(frame)["data"].value("commandId", -1) == 2;
    return stop;
}

class ConnectorStatus : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        fresh();
    }
    // A booted station whose connector 0 was reported, nothing plugged.
    void fresh()
    {
        freshConnectedStation();
        connectorState.proximityValue = 1;
    }
};

struct Step {
    std::function<void()> change;
    Reports expected;
};

}  // namespace

TEST_F(ConnectorStatus, SequencesReportEachChangeOnce)
{
    auto pilot = [](int value) { return [value] { connectorState.pilotState = value; }; };
    struct Case {
        const char *name;
        std::function<void()> before;
        std::vector<Step> steps;
    } cases[] = {
        {"boot, Operative", [] { connectorState.availabilityReported = 0; },
         {{[] {}, {"0:Available"}}, {[] {}, {}}}},
        {"boot, Inoperative", [] {
             connectorState.availabilityReported = 0;
             connectorState.chargerAvailability = 0;
         },
         {{[] {}, {"0:Unavailable", "1:Unavailable"}}, {[] { connectorState.pilotState = 2; }, {}}}},
        {"plugged, charging after the start was sent", [] {},
         {{[] {
               connectorState.proximityValue = 0;
               connectorState.pilotState = 2;
           },
           {"1:Preparing"}},
          {pilot(5), {}},  // StartTransaction not sent yet
          {[] { transactionState.startTransactionSent = 1; }, {"1:Charging"}},
          {[] {}, {}},
          {pilot(3), {"1:SuspendedEV"}},
          {pilot(5), {"1:Charging"}}}},
        {"current limit 0 in a confirmed transaction", [] {
             transactionState.authorize_flag = 1;
             transactionState.transactionConfirmed = 1;
             connectorState.charging_profile_current_limit = 0;
             connectorState.proximityValue = 0;
         },
         {{pilot(2), {"1:SuspendedEVSE"}}, {pilot(4), {}}, {[] {}, {}}}},
        {"the vehicle leaves without a transaction", [] {
             connectorState.proximityValue = 0;
             connectorState.pilotState = 2;
         },
         {{[] {}, {"1:Preparing"}},
          {[] {
               connectorState.pilotState = 0;
               connectorState.proximityValue = 1;
           },
           {"1:Available"}},
          {[] {}, {}}}},
        {"a reserved connector is Reserved again", [] {
             reservationState.reserved = 1;
             connectorState.proximityValue = 2;
             connectorState.pilotState = 2;
             connectorState.previousPilotState = 2;
         },
         {{pilot(0), {"1:Reserved"}}}},
        {"a cable put into the socket", [] {
             connectorState.pilotState = 0;
             connectorState.proximityValue = 0;
         },
         {{[] {}, {"1:Preparing"}}, {[] {}, {}}}},
        {"a lasting fault is reported once, a new one after a clear again", [] { connectorState.pilotState = 0; },
         {{[] { connectorState.faultState = 1u << 5; }, {"1:Faulted/OtherError/ControlPilotDiode"}},
          {[] {}, {}},
          {[] { connectorState.faultState = (1u << 5) | (1u << 16); }, {}},
          {[] { connectorState.faultState = 0; }, {"1:Available"}},  // free again
          {[] { connectorState.faultState = 1u << 16; }, {"1:Faulted/OtherError/ResidualCurrent"}}}},
        {"nothing while not connected", [] { webSocketLinkState.connectionStatus = 0; },
         {{[] {
               connectorState.availabilityReported = 0;
               connectorState.faultState = 1;
           },
           {}}}},
    };
    for (const Case &c : cases) {
        fresh();
        c.before();
        int n = 0;
        for (const Step &s : c.steps) {
            n++;
            s.change();
            EXPECT_EQ(step(), s.expected) << c.name << ", step " << n;
        }
    }
}

TEST_F(ConnectorStatus, EachFaultRowGivesItsErrorCode)
{
    struct Case {
        uint32_t bits;
        const char *report;
        const char *logLine;
    } cases[] = {
        {1u << 0, "1:Faulted/OtherError/ContactorWelded", "ContactorWelded 0"},
        {1u << 1, "1:Faulted/OtherError/ContactorNotResponse", "ContactorNotResponse 1"},
        {1u << 19, "1:Faulted/ConnectorLockFailure/", "Permanent ConnectorLockFailure 19"},
        {1u << 2, "1:Faulted/OtherError/", "ConnectorLockFailure 2"},  // a log row: falls through
        {(1u << 3) | (1u << 5), "1:Faulted/OtherError/ControlPilotDiode", "ConnectorUnlockFailure 3"},
        {1u << 4, "1:Faulted/OtherError/ProximityPilot", "ProximityPilot 4"},
        {1u << 6, "1:Faulted/OtherError/ControlPilotShort", "ControlPilotShort 6"},
        {1u << 8, "1:Faulted/OverVoltage/", "OverVoltage 7 8 9"},
        {1u << 11, "1:Faulted/UnderVoltage/", "UnderVoltage 10 11 12"},
        {1u << 20, "1:Faulted/OverCurrentFailure/", "Permanent OverCurrentFailure 20"},
        {1u << 14, "1:Faulted/OtherError/", "OverCurrentFailure 13 14 15"},
        {1u << 16, "1:Faulted/OtherError/ResidualCurrent", "ResidualCurrent 16"},
        {1u << 17, "1:Faulted/OtherError/ProtectiveEarth", "ProtectiveEarth 17"},
        {1u << 24, "1:Faulted/ReaderFailure/", "ReaderFailure 18 24"},
        {1u << 22, "1:Faulted/OtherError/LoadBalanceComm", "LoadBalanceComm 21 22 23"},
        {1u << 25, "1:Faulted/PowerMeterFailure/", "PowerMeterFailure 25"},
        {1u << 26, "1:Faulted/OtherError/RCDDeviceError", "RCDDeviceError 26"},
        {1u << 27, "1:Faulted/OtherError/InstallationError", "InstallationError 27"},
        {1u << 30, "1:Faulted/OtherError/", nullptr},
        // The table's order decides, not the bit's number.
        {(1u << 0) | (1u << 19), "1:Faulted/OtherError/ContactorWelded", nullptr},
        {(1u << 19) | (1u << 4), "1:Faulted/ConnectorLockFailure/", nullptr},
    };
    for (const Case &c : cases) {
        fresh();
        reservationState.reserved = 1;
        connectorState.faultState = c.bits;
        CapturedLog log;
        EXPECT_EQ(step(), Reports{c.report}) << std::hex << c.bits;
        std::string logged = log.text();
        if (c.logLine) {
            EXPECT_NE(logged.find(c.logLine), std::string::npos) << std::hex << c.bits;
        }
        EXPECT_EQ(reservationState.reserved, 0) << "a fault ends the reservation";
        bool permanent = c.bits & ((1u << 19) | (1u << 20));
        bool earlierRow = c.bits & 1u;
        EXPECT_EQ(stopCommandSent(), permanent && !earlierRow) << std::hex << c.bits;
        EXPECT_EQ(transactionState.stopReason[STOP_OTHER], permanent && !earlierRow ? 1 : 0) << std::hex << c.bits;
        bool cancelled = false;
        for (const std::string &frame : takeRoutingFrames())
            cancelled = cancelled || json::parse(frame).value("type", "") == "CancelReservation";
        EXPECT_TRUE(cancelled) << std::hex << c.bits;
    }
}
