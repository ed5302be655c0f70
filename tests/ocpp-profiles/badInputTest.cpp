// Charging-profile requests no strict central system would send, written raw:
// each gets the answer the station gives such a request or a CALLERROR, never
// silence, and nothing malformed reaches the smart-charging service.
#include "profileStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

class BadInput : public ProfileStation {};

// Marks a case in the status column that expects an error frame; it is compared as text and is not
// a status the station sends.
const char *const callError = "CALLERROR";

// The valid request that the SetChargingProfile cases start from, each changing one thing, so that
// a refusal can be put down to that change. The innermost extra braces make chargingSchedulePeriod
// an array with one object, which the pointer ending in /0 relies on.
json goodProfile()
{
    return {{"connectorId", 0},
            {"csChargingProfiles",
             {{"chargingProfileId", 7},
              {"stackLevel", 0},
              {"chargingProfilePurpose", "TxDefaultProfile"},
              {"chargingProfileKind", "Relative"},
              {"chargingSchedule",
               {{"chargingRateUnit", "A"}, {"chargingSchedulePeriod", {{{"startPeriod", 0}, {"limit", 16}}}}}}}}};
}

// The pointer may name a member the good profile lacks, such as transactionId, which is then
// added. The type of `value` matters: "0" puts a string where the connector number belongs,
// whereas 99 stays a number.
std::string with(const std::string &pointer, const json &value)
{
    json request = goodProfile();
    request[json::json_pointer(pointer)] = value;
    return request.dump();
}

// Erases by key in the parent object, so the last part of the pointer has to name an object member
// and not an array index.
std::string without(const std::string &pointer)
{
    json request = goodProfile();
    json::json_pointer at(pointer);
    request[at.parent_pointer()].erase(at.back());
    return request.dump();
}

// The good profile with its limit written as text says.
std::string limitWritten(const std::string &text)
{
    // Works on the text because a number such as 1e400 does not fit a double and could not be put
    // into a json value. The search depends on dump() writing no spaces, and on "limit":16
    // occurring once in the profile.
    std::string request = goodProfile().dump();
    std::string limit = "\"limit\":16";
    return request.replace(request.find(limit), limit.size(), "\"limit\":" + text);
}

}  // namespace

// Two kinds of refusal are told apart. A request with a missing member, a wrong type or a number
// out of range gets a CALLERROR, while one that is well formed but names connector 99 or an
// unknown purpose gets a normal answer with "Rejected".
TEST_F(BadInput, AnsweredNeverSilent)
{
    startOnline();
    const std::string schedule = "/csChargingProfiles/chargingSchedule";
    const std::string period = schedule + "/chargingSchedulePeriod/0";
    struct Case {
        const char *action;
        std::string request;
        const char *status;  // the CALLRESULT's status, or callError
    } cases[] = {
        {"SetChargingProfile", with("/connectorId", "0"), callError},
        {"SetChargingProfile", with("/connectorId", 99999999999LL), callError},
        {"SetChargingProfile", with("/connectorId", 99), "Rejected"},
        {"SetChargingProfile", without("/connectorId"), callError},
        {"SetChargingProfile", without("/csChargingProfiles"), callError},
        {"SetChargingProfile", with("/csChargingProfiles", json::array()), callError},
        {"SetChargingProfile", without("/csChargingProfiles/chargingProfilePurpose"), callError},
        {"SetChargingProfile", with("/csChargingProfiles/chargingProfilePurpose", "TxMaxProfile"), "Rejected"},
        {"SetChargingProfile", with("/csChargingProfiles/chargingProfilePurpose", std::string(600, 'P')), "Rejected"},
        {"SetChargingProfile", with("/csChargingProfiles/transactionId", "12"), callError},
        {"SetChargingProfile", with(schedule + "/chargingRateUnit", 1), callError},
        {"SetChargingProfile", with(schedule + "/chargingRateUnit", std::string(300, 'A')), callError},
        {"SetChargingProfile", without(schedule + "/chargingSchedulePeriod"), callError},
        {"SetChargingProfile", with(period + "/limit", "16"), callError},
        {"SetChargingProfile", with(period + "/limit", nullptr), callError},
        {"SetChargingProfile", without(period + "/limit"), callError},
        {"SetChargingProfile", limitWritten("1e400"), callError},
        {"SetChargingProfile", "[1,2]", callError},
        {"SetChargingProfile", "{}", callError},
        {"ClearChargingProfile", R"({"id":"1"})", callError},
        {"ClearChargingProfile", R"({"connectorId":true})", callError},
        {"ClearChargingProfile", R"({"stackLevel":123456789012345})", callError},
        {"ClearChargingProfile", R"({"chargingProfilePurpose":["TxProfile"]})", callError},
        {"ClearChargingProfile", "\"clear\"", callError},
        // Passed on: the service decides, and its reply is the answer.
        {"ClearChargingProfile", json({{"chargingProfilePurpose", std::string(1000, 'x')}}).dump(), "Accepted"},
        {"GetCompositeSchedule", R"({"connectorId":1})", callError},
        {"GetCompositeSchedule", R"({"connectorId":1,"duration":"60"})", callError},
        {"GetCompositeSchedule", R"({"connectorId":1,"duration":1e20})", callError},
        {"GetCompositeSchedule", R"({"connectorId":-5,"duration":60})", callError},
        {"GetCompositeSchedule", R"({"connectorId":1,"duration":60,"chargingRateUnit":{}})", callError},
    };
    // Taken before the first case, so that the checks after the loop cover what the service
    // received from all of them.
    size_t from = smart.frameCount();
    int n = 0;
    for (const Case &c : cases) {
        // Some requests are over a thousand characters long, so the trace shows only the first
        // 120.
        SCOPED_TRACE(std::string(c.action) + " " + c.request.substr(0, 120));
        // A fresh id for each case, from "bad-0" upwards, ties an answer to its own request.
        std::string id = "bad-" + std::to_string(n++);
        json frame = rawAnswer(id, c.action, c.request);
        // Ends the test if no frame came, since the checks below index into it; a wrong answer
        // only fails its case and the loop goes on.
        ASSERT_TRUE(frame.is_array());
        if (std::string(c.status) == callError) {
            // A CALLERROR is [4, id, code, ...], so element 2 is the error code.
            EXPECT_EQ(frame[0], 4) << frame.dump();
            EXPECT_EQ(frame[2], "FormationViolation") << frame.dump();
        } else {
            // Comparing the whole frame also checks the unique id and that the payload holds
            // nothing besides the status.
            EXPECT_EQ(frame, json::array({3, id, {{"status", c.status}}}));
        }
    }
    // Only the one well-formed ClearChargingProfile reached the service.
    std::vector<json> passedOn = serviceMessages("ClearChargingProfileMessage", from);
    ASSERT_EQ(passedOn.size(), 1u);
    // All 1000 characters arrive, so the long purpose is handed on without being cut.
    EXPECT_EQ(passedOn[0]["chargingProfilePurpose"].get<std::string>().size(), 1000u);
    EXPECT_TRUE(serviceMessages("SetChargingProfileMessage", from).empty());
    // GetCompositeSchedule reaches the service as a "command", so none of its bad requests got
    // through.
    EXPECT_TRUE(serviceMessages("command", from).empty());
    // The station goes on: a good profile is still taken.
    EXPECT_EQ(answer("SetChargingProfile", goodProfile(), "good"), json({{"status", "Accepted"}}));
    // The same `from` still works: no such message had been sent up to here, so the first one
    // belongs to the good profile.
    EXPECT_TRUE(waitForServiceMessages("SetChargingProfileMessage", 1, from));
}
