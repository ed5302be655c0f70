// Every row of TriggerMessage and ExtendedTriggerMessage: the answer and the
// message that follows it, or that none does.
#include "remoteStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;

class Trigger : public RemoteStation {};

}  // namespace

TEST_F(Trigger, EveryRowOfBothMessages)
{
    // Booted before, a lost link brings no BootNotification of its own; a trigger still does.
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "BootNotificationAfterConnectionLoss", "0"}},
                [] {
                    harness::CentralSystem::Options options;
                    // With 300 seconds between the station's own heartbeats, one that arrives
                    // within a 10 second wait can be put down to a trigger.
                    options.heartbeatInterval = 300;
                    return options;
                }());
    // The status reported after booting has to be in before the first mark, or it could pass for
    // the effect of a trigger.
    ASSERT_TRUE(statusNotification(0, "Available", answerTimeout));
    struct Case {
        const char *requestedMessage;
        // Null and not 0 stands for leaving the member out, since 0 is a connector id of its own,
        // the station as a whole.
        json connectorId;  // null: none sent
        // A nullptr here or in the next field means the message has no such name in its list, and
        // that half of the row is skipped.
        const char *trigger;   // TriggerMessage's answer
        const char *extended;  // ExtendedTriggerMessage's answer
        const char *sends;     // the call that follows an accepted one; nullptr: none
    } cases[] = {
        {"BootNotification", nullptr, "Accepted", "Accepted", "BootNotification"},
        {"DiagnosticsStatusNotification", nullptr, "Accepted", nullptr, "DiagnosticsStatusNotification"},
        {"LogStatusNotification", nullptr, nullptr, "NotImplemented", nullptr},
        {"FirmwareStatusNotification", nullptr, "Accepted", "NotImplemented", "FirmwareStatusNotification"},
        {"Heartbeat", nullptr, "Accepted", "Accepted", "Heartbeat"},
        {"MeterValues", nullptr, "Accepted", "Accepted", "MeterValues"},
        {"MeterValues", 1, "Accepted", "Accepted", "MeterValues"},
        {"MeterValues", 2, "Rejected", "Rejected", nullptr},
        {"SignChargePointCertificate", nullptr, nullptr, "Accepted", "SignCertificate"},
        {"StatusNotification", 1, "Accepted", "Accepted", "StatusNotification"},
        {"StatusNotification", 0, "Accepted", "Accepted", "StatusNotification"},
        {"StatusNotification", 3, "Rejected", "Rejected", nullptr},
    };
    for (const Case &c : cases) {
        for (bool extended : {false, true}) {
            const char *answer = extended ? c.extended : c.trigger;
            std::string action = extended ? "ExtendedTriggerMessage" : "TriggerMessage";
            SCOPED_TRACE(action + " " + c.requestedMessage + " " + c.connectorId.dump());
            json request = {{"requestedMessage", c.requestedMessage}};
            if (!c.connectorId.is_null())
                request["connectorId"] = c.connectorId;
            size_t from = mark();
            if (!answer)
                continue;  // not in this message's enumeration: only raw, with the bad input
            EXPECT_EQ(status(action, request), answer);
            // Whether a call follows is decided for each message, not for the row.
            // FirmwareStatusNotification is Accepted by TriggerMessage and sends its call, but
            // ExtendedTriggerMessage answers NotImplemented, so there the same call must stay
            // away.
            bool sends = c.sends && std::string(answer) == "Accepted" &&
                         !(extended && std::string(c.requestedMessage) == "FirmwareStatusNotification");
            if (sends) {
                json call = nextCall(c.sends, from);
                // Idle, the own connector's trigger reports the station (connector 0) again.
                if (!c.connectorId.is_null() && call.contains("params") && call["params"].contains("connectorId")) {
                    // A StatusNotification asked for connector 1 is expected for 0, while
                    // MeterValues asked for connector 1 is expected for 1.
                    EXPECT_EQ(call["params"]["connectorId"], std::string(c.sends) == "StatusNotification" ? 0 : c.connectorId.get<int>());
                }
                if (std::string(c.sends) == "DiagnosticsStatusNotification" || std::string(c.sends) == "FirmwareStatusNotification") {
                    // Neither an upload nor an update is started in this test, so Idle is the only
                    // status to report.
                    EXPECT_EQ(call["params"]["status"], "Idle");
                }
            }
            // The barrier below triggers a Heartbeat of its own, so it can't be told apart from
            // the one this row asked for. The check for other calls is left out for this row.
            if (std::string(c.requestedMessage) == "Heartbeat")
                continue;
            heartbeatMark();
            // A row that sends nothing must find all five absent, one that sends may find its own.
            // StatusNotification and Heartbeat aren't in the list, so extra ones of those go
            // unnoticed here.
            for (const char *other : {"BootNotification", "DiagnosticsStatusNotification",
                                      "FirmwareStatusNotification", "MeterValues", "SignCertificate"})
                if (!sends || std::string(other) != c.sends) {
                    EXPECT_TRUE(calls(other, from).empty()) << other;
                }
        }
    }
    // Plugged in, the own connector's status is reported again.
    size_t from = mark();
    station.agent.plugIn();
    ASSERT_TRUE(statusNotification(from, "Preparing", answerTimeout));
    for (const char *action : {"TriggerMessage", "ExtendedTriggerMessage"}) {
        // Taken anew for each message, since the Preparing caused by plugging in would otherwise
        // satisfy the wait without any trigger.
        size_t again = mark();
        EXPECT_EQ(status(action, {{"requestedMessage", "StatusNotification"}, {"connectorId", 1}}), "Accepted");
        EXPECT_TRUE(statusNotification(again, "Preparing", answerTimeout)) << action;
        // Comparing the whole list also catches a status that is reported twice.
        EXPECT_EQ(statuses(again, 1), std::vector<std::string>{"Preparing"}) << action;
    }
    expectNoValidationFailures();
}
