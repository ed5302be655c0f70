// Requests the strict layer would never send, written raw: wrong JSON types,
// over-long values, missing members. Each gets its answer or a CALLERROR, and
// the program goes on.
#include "remoteStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class BadInput : public RemoteStation {};

}  // namespace

// All cases run in order against one station that is started once, so each answer also shows that
// the payloads before it left the program working.
TEST_F(BadInput, IsAnsweredOrRefusedNeverSilent)
{
    startOnline();
    // At 5000 letters this is far beyond the 20 characters OCPP 1.6 allows an idTag. The 21-letter
    // idTag in the table misses that limit by just one.
    const std::string longText(5000, 'A');
    struct Case {
        const char *action;
        // Kept as text and not as json, so that a payload goes out exactly as typed. Parsed by
        // nlohmann, the 21-digit connectorId would no longer fit a 64-bit integer and would turn
        // into a floating-point number.
        std::string payload;
        // A missing member, a wrong type or a number too large for its field expects CALLERROR. A
        // well-formed value the station merely doesn't know or have expects Rejected: connectorId
        // 99999999999 is a CALLERROR, but -1 is Rejected. The 5000-letter profile purpose shows
        // both, since it is a CALLERROR without a chargingSchedule and Rejected with one.
        const char *answer;  // the status, or "CALLERROR"
    } cases[] = {
        {"RemoteStartTransaction", R"({})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":5})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":null})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"ABCDEFGHIJKLMNOPQRSTU"})", "CALLERROR"},
        {"RemoteStartTransaction", "{\"idTag\":\"" + longText + "\"}", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","connectorId":"1"})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","connectorId":1.5})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","connectorId":123456789012345678901})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","chargingProfile":[]})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","chargingProfile":{"stackLevel":0}})", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","chargingProfile":{"chargingProfilePurpose":3}})", "CALLERROR"},
        {"RemoteStartTransaction", R"("R1")", "CALLERROR"},
        {"RemoteStartTransaction", R"({"idTag":"R1","chargingProfile":{"chargingProfilePurpose":")" + longText + "\"}}",
         "CALLERROR"},
        {"RemoteStartTransaction",
         R"({"idTag":"R1","chargingProfile":{"chargingProfilePurpose":")" + longText +
             R"(","chargingSchedule":{"chargingRateUnit":"A","chargingSchedulePeriod":[{"startPeriod":0,"limit":6}]}}})",
         "Rejected"},
        {"RemoteStartTransaction",
         R"({"idTag":"R1","chargingProfile":{"chargingProfilePurpose":"TxProfile","chargingSchedule":{"chargingRateUnit":"mA","chargingSchedulePeriod":[]}}})",
         "CALLERROR"},
        {"RemoteStopTransaction", R"({})", "CALLERROR"},
        {"RemoteStopTransaction", R"({"transactionId":"5"})", "CALLERROR"},
        {"RemoteStopTransaction", R"({"transactionId":true})", "CALLERROR"},
        {"RemoteStopTransaction", R"({"transactionId":123456789012345678901234567890})", "CALLERROR"},
        {"RemoteStopTransaction", R"({"transactionId":5})", "Rejected"},
        {"TriggerMessage", R"({})", "CALLERROR"},
        {"TriggerMessage", R"({"requestedMessage":["Heartbeat"]})", "CALLERROR"},
        {"TriggerMessage", R"({"requestedMessage":"MeterValues","connectorId":"one"})", "CALLERROR"},
        {"TriggerMessage", R"({"requestedMessage":"MeterValues","connectorId":99999999999})", "CALLERROR"},
        {"TriggerMessage", "{\"requestedMessage\":\"" + longText + "\"}", "Rejected"},
        {"TriggerMessage", R"({"requestedMessage":"MeterValues","connectorId":-1})", "Rejected"},
        {"TriggerMessage", R"(17)", "CALLERROR"},
        // Names of the other message's list.
        {"TriggerMessage", R"({"requestedMessage":"LogStatusNotification"})", "Rejected"},
        {"TriggerMessage", R"({"requestedMessage":"SignChargePointCertificate"})", "Rejected"},
        {"ExtendedTriggerMessage", R"({"requestedMessage":"DiagnosticsStatusNotification"})", "Rejected"},
        {"ExtendedTriggerMessage", R"({"connectorId":1})", "CALLERROR"},
        {"ExtendedTriggerMessage", R"({"requestedMessage":{"a":1}})", "CALLERROR"},
        {"ExtendedTriggerMessage", "{\"requestedMessage\":\"" + longText + "\"}", "Rejected"},
        {"ExtendedTriggerMessage", R"({"requestedMessage":"StatusNotification","connectorId":7})", "Rejected"},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string id = "bad-" + std::to_string(++n);
        // The payload is cut to 80 characters so that the 5000-letter cases don't flood a failure
        // message.
        SCOPED_TRACE(id + " " + c.action + " " + c.payload.substr(0, 80));
        json answer = rawAnswer(id, c.action, c.payload);
        // An assertion that ends the test, because the checks below index into the answer by
        // position and mean nothing unless it is an array.
        ASSERT_TRUE(answer.is_array()) << "never silent";
        if (std::string(c.answer) == "CALLERROR") {
            // In OCPP-J a message starts with its type: 4 is a CALLERROR, with the error code at
            // index 2, and 3 is a CALLRESULT, with the payload at index 2. The same index
            // therefore holds a string here and an object in the other branch.
            EXPECT_EQ(answer[0], 4) << answer.dump();
            EXPECT_EQ(answer[2], "FormationViolation") << answer.dump();
        } else {
            EXPECT_EQ(answer[0], 3) << answer.dump();
            // A result without a status reads as an empty string and fails the comparison instead
            // of throwing.
            EXPECT_EQ(answer[2].value("status", ""), c.answer) << answer.dump();
        }
    }
    // Still running and answering.
    heartbeatMark();
    // This goes through the strict layer again, unlike the table. No transaction can be running,
    // as every remote start above is refused, so Rejected is the answer.
    EXPECT_EQ(status("RemoteStopTransaction", {{"transactionId", 1}}), "Rejected");
    // Only records whose event is strictValidationFailure fail the test; other kinds of record in
    // the same list are tolerated.
    for (const json &record : central.validationFailures())
        EXPECT_NE(record.value("event", ""), "strictValidationFailure") << record.dump();
}
