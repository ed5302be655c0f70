// Requests the strict layer would never send, sent raw: wrong JSON types,
// over-long values, missing members. Each gets the handler's answer or a
// CALLERROR, and the program goes on.
#include "availabilityStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

TEST_F(AvailabilityStation, BadRequestsAreAnsweredNeverDropped)
{
    startOnline();
    // A plugged vehicle: a connector that is not ours is refused, not unlocked.
    size_t plugged = mark();
    station.agent.plugIn();
    ASSERT_TRUE(statusNotification(plugged, "Preparing", 10s));
    const std::string longText(300, 'H');
    struct Case {
        const char *action;
        std::string request;
        const char *answer;  // the CALLRESULT status, or "" for a FormationViolation
    } cases[] = {
        {"Reset", R"({})", ""},
        {"Reset", R"({"type":29})", ""},
        {"Reset", R"({"type":null})", ""},
        {"Reset", R"({"type":["Hard"]})", ""},
        {"Reset", R"({"type":"Warm"})", "Rejected"},
        {"Reset", R"({"type":")" + longText + R"("})", "Rejected"},
        {"Reset", R"({"type":"Soft\u0000"})", ""},
        {"ChangeAvailability", R"({"connectorId":1})", ""},
        {"ChangeAvailability", R"({"type":"Operative"})", ""},
        {"ChangeAvailability", R"({"connectorId":"1","type":"Operative"})", ""},
        {"ChangeAvailability", R"({"connectorId":1,"type":true})", ""},
        {"ChangeAvailability", R"({"connectorId":123456789012345678901234567890,"type":"Operative"})", ""},
        {"ChangeAvailability", R"({"connectorId":1,"type":")" + longText + R"("})", "Rejected"},
        {"ChangeAvailability", R"({"connectorId":-1,"type":"Operative"})", "Rejected"},
        {"ChangeAvailability", R"({"connectorId":1,"type":"Broken"})", "Rejected"},
        {"UnlockConnector", R"({})", ""},
        {"UnlockConnector", R"({"connectorId":"1"})", ""},
        {"UnlockConnector", R"({"connectorId":1.5})", ""},
        {"UnlockConnector", R"({"connectorId":{"connectorId":1}})", ""},
        {"UnlockConnector", R"({"connectorId":-1})", "NotSupported"},
        {"UnlockConnector", R"({"connectorId":2})", "NotSupported"},
        {"UnlockConnector", R"({"connectorId":99999999999999999999})", ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string id = "bad-" + std::to_string(n++);
        SCOPED_TRACE(std::string(c.action) + " " + c.request.substr(0, 100));
        json frame = rawAnswer(id, c.action, c.request);
        ASSERT_TRUE(frame.is_array());
        if (*c.answer) {
            EXPECT_EQ(frame, json::array({3, id, {{"status", c.answer}}}));
        } else {
            EXPECT_EQ(frame[0], 4) << frame.dump();
            EXPECT_EQ(frame[2], "FormationViolation") << frame.dump();
        }
    }
    EXPECT_EQ(availabilityFile(), "1") << "nothing bad changed the availability";
    // Still serving: a request through the strict layer is answered as before.
    EXPECT_EQ(answer("ChangeAvailability", {{"connectorId", 0}, {"type", "Operative"}}, "after").value("status", ""),
              "Accepted");
    EXPECT_TRUE(busSent("UnlockConnector", 0).empty());
    expectNoValidationFailuresBut("bad-");
}
