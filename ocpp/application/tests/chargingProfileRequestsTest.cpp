// The charging-profile requests of the central system: what is decided at
// once, what goes to the smart-charging service, and the answers its replies make.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "centralSystemDispatcher.h"
#include "dispatchStation.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "smartCharge/smartChargeLink.h"
#include "smartChargeHooks.h"
#include "testSupport.h"

namespace {

using nlohmann::json;

// The transaction that charging() puts in progress. A TxProfile has to carry this id, and running
// + 1 stands for a transaction that is not the station's own.
const int running = 4711;

// Requests go in through dispatch() and come out on two separate queues: answers() drains the
// frames for the central system, takeSmartFrames() those for the smart-charging service. Keeping
// them apart lets a test tell a request that was decided at once from one that was passed on.
class ChargingProfileRequests : public DispatchStation {
protected:
    void SetUp() override
    {
        DispatchStation::SetUp();
        captureSmartFrames();
        // Starts from a default-constructed state, so that nothing an earlier test left in it
        // carries over into this one.
        smartChargeState = SmartChargeState();
    }

    // Hands a request to the dispatcher in the pieces it takes, without the frame parser in
    // between, so the return code can be checked directly.
    int dispatch(const std::string &action, const std::string &request, const char *uniqueId = "req-7")
    {
        // The payload begins with the action but lacks the opening quote, as in
        // ClearChargingProfile",{"id":3}. The action passed separately has both quotes.
        std::string payload = action + "\"," + request;
        return dispatchCentralSystemCall(("\"" + action + "\"").c_str(), payload.c_str(), uniqueId);
    }

    // The answers queued since the last call, as JSON.
    static std::vector<json> answers()
    {
        // json::parse throws on text that is not JSON, so a malformed frame fails the test here.
        // Comparing parsed values also leaves spacing and member order out of the comparison.
        std::vector<json> parsed;
        for (const std::string &frame : takeQueuedFrames())
            parsed.push_back(json::parse(frame));
        return parsed;
    }

    // Gives the station a running transaction with the given pilot state and authorisation, the
    // values the TxProfile cases vary.
    static void charging(int pilot, int authorised)
    {
        // Released when the function returns. std::mutex is not recursive, so holding it across a
        // later dispatch would deadlock as soon as the handler locked it too.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.starttransaction_transactionId = running;
        transactionState.authorize_flag = authorised;
        connectorState.pilotState = pilot;
    }

    // Reads the limit under the lock; the tests take -1 as no limit set.
    static int currentLimit()
    {
        std::lock_guard<std::mutex> hold(stateLock);
        return connectorState.charging_profile_current_limit;
    }
};

// The limit is passed as json so that 20 stays a whole number and 24.7 a fraction in the dumped
// request.
json period(int start, const json &limit)
{
    return {{"startPeriod", start}, {"limit", limit}};
}

// A SetChargingProfile request with these members; a null transactionId is left out.
json profileRequest(int connectorId, const std::string &purpose, const json &transactionId, const std::string &unit,
                    const json &periods)
{
    // The nested braces become JSON objects because each inner pair starts with a string. periods
    // is already a json array and goes in as it is.
    json profile = {{"chargingProfileId", 9},
                    {"stackLevel", 1},
                    {"chargingProfilePurpose", purpose},
                    {"chargingProfileKind", "Absolute"},
                    {"chargingSchedule", {{"chargingRateUnit", unit}, {"chargingSchedulePeriod", periods}}}};
    // Only null leaves the member out. The number 0 is not null and is sent, which the case
    // "transaction 0" relies on.
    if (!transactionId.is_null())
        profile["transactionId"] = transactionId;
    return {{"connectorId", connectorId}, {"csChargingProfiles", profile}};
}

}  // namespace

// A table of decisions. The accepted TxProfile cases name the running transaction on connector 0
// or 1, with pilot state 3 or 5, or 2 together with authorisation. TxDefaultProfile is accepted
// for connectors 0 and 1, ChargePointMaxProfile for 0 but not for 1.
TEST_F(ChargingProfileRequests, ProfileIsDecidedBeforeItIsPassedOn)
{
    // json::array is spelled out because a brace list holding a single json value may be taken as
    // a plain copy, which would give an object instead of a list with one period.
    const json oneLimit = json::array({period(0, 20)});
    struct Case {
        const char *name;
        int pilot;
        int authorised;
        json request;
        const char *status;
        int limit;  // the current limit afterwards, -1 for none
    } cases[] = {
        {"own transaction while charging", 5, 1, profileRequest(1, "TxProfile", running, "A", oneLimit), "Accepted", 20},
        {"own transaction, station-wide", 3, 0, profileRequest(0, "TxProfile", running, "A", oneLimit), "Accepted", 20},
        {"plugged in and authorised", 2, 1, profileRequest(1, "TxProfile", running, "A", oneLimit), "Accepted", 20},
        {"plugged in, not authorised", 4, 0, profileRequest(1, "TxProfile", running, "A", oneLimit), "Rejected", -1},
        {"no vehicle", 0, 1, profileRequest(1, "TxProfile", running, "A", oneLimit), "Rejected", -1},
        {"another transaction", 5, 1, profileRequest(1, "TxProfile", running + 1, "A", oneLimit), "Rejected", -1},
        {"transaction 0", 5, 1, profileRequest(1, "TxProfile", 0, "A", oneLimit), "Rejected", -1},
        {"no transaction id", 5, 1, profileRequest(1, "TxProfile", nullptr, "A", oneLimit), "Rejected", -1},
        {"another connector", 5, 1, profileRequest(2, "TxProfile", running, "A", oneLimit), "Rejected", -1},
        {"default for the own connector", 0, 0, profileRequest(1, "TxDefaultProfile", nullptr, "A", oneLimit),
         "Accepted", 20},
        {"default for another connector", 0, 0, profileRequest(2, "TxDefaultProfile", nullptr, "A", oneLimit),
         "Rejected", -1},
        {"station maximum", 0, 0, profileRequest(0, "ChargePointMaxProfile", nullptr, "A", oneLimit), "Accepted", 20},
        {"station maximum for a connector", 0, 0, profileRequest(1, "ChargePointMaxProfile", nullptr, "A", oneLimit),
         "Rejected", -1},
        {"unknown purpose", 5, 1, profileRequest(0, "TxMaxProfile", running, "A", oneLimit), "Rejected", -1},
        // Watts are no current: 11000 W must not become 110 A.
        {"in W", 0, 0, profileRequest(1, "TxDefaultProfile", nullptr, "W", json::array({period(0, 11000)})),
         "Accepted", -1},
        {"whole amperes of the last period", 0, 0,
         profileRequest(0, "TxDefaultProfile", nullptr, "A", json::array({period(0, 10), period(600, 24.7)})),
         "Accepted", 24},
        {"limit read whole", 0, 0, profileRequest(0, "ChargePointMaxProfile", nullptr, "A", json::array({period(0, 1000)})),
         "Accepted", 1000},
        {"no periods", 0, 0, profileRequest(0, "TxDefaultProfile", nullptr, "A", json::array()), "Accepted", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the limit an earlier case set, which would otherwise show up where -1 is
        // expected. It comes before charging() so that it cannot undo the pilot state and
        // transaction set there.
        resetRecords(1);
        charging(c.pilot, c.authorised);
        std::string text = c.request.dump();
        ASSERT_EQ(dispatch("SetChargingProfile", text), CALL_HANDLED);
        // 3 is the OCPP-J message type of a CALLRESULT. Accepted and refused profiles are both
        // answered straight away, without waiting for a reply from the service.
        EXPECT_EQ(answers(), std::vector<json>({json::array({3, "req-7", {{"status", c.status}}})}));
        // Drained in every case, accepted or not, so that no message is left to be counted in the
        // next one.
        std::vector<std::string> sent = takeSmartFrames();
        if (std::string(c.status) == "Accepted") {
            // ASSERT rather than EXPECT, since sent[0] below must not be read from an empty
            // vector.
            ASSERT_EQ(sent.size(), 1u);
            // Compared as text, not as parsed JSON: the request has to arrive in the service's
            // envelope exactly as it came in.
            EXPECT_EQ(sent[0], "{\"type\":\"SetChargingProfileMessage\",\"data\":" + text + "}");
        } else {
            EXPECT_TRUE(sent.empty()) << "a refused profile never reaches the service";
        }
        // Accepted does not imply a limit. The profile in W and the one without periods are passed
        // on, yet leave the limit at -1.
        EXPECT_EQ(currentLimit(), c.limit);
        if (c.limit >= 0) {
            // Locked only after currentLimit() has returned, as that takes the same mutex. The
            // text has to match the number, so 24.7 gives 24 and "24".
            std::lock_guard<std::mutex> hold(stateLock);
            EXPECT_STREQ(connectorState.currentLimitText, std::to_string(c.limit).c_str());
        }
    }
}

TEST_F(ChargingProfileRequests, ProfileTooLongForTheHandlersRoomIsReadWhole)
{
    json periods = json::array();
    // The starts run from 0 to 13800 and the limits from 6 to 29. The last period sets the limit,
    // so 29 below shows that the text was read to its end.
    for (int i = 0; i < 24; i++)
        periods.push_back(period(i * 600, 6 + i));
    std::string text = profileRequest(0, "TxDefaultProfile", nullptr, "A", periods).dump();
    ASSERT_EQ(dispatch("SetChargingProfile", text), CALL_HANDLED);
    EXPECT_EQ(answers(), std::vector<json>({json::array({3, "req-7", {{"status", "Accepted"}}})}));
    EXPECT_EQ(takeSmartFrames().size(), 1u);
    EXPECT_EQ(currentLimit(), 29);
}

// Each request differs from an acceptable one in a single point or is broken as a whole. A purpose
// of the wrong type is malformed, whereas an unknown purpose text gets Rejected in the table
// above.
TEST_F(ChargingProfileRequests, UnreadableRequestsAreMalformedAndChangeNothing)
{
    // Valid as it stands and in need of no transaction, so the one change made to a copy is what
    // makes the request malformed.
    const json good = profileRequest(0, "TxDefaultProfile", nullptr, "A", json::array({period(0, 20)}));
    // Works on a copy, so good stays intact for the next case. Assigning through a pointer also
    // adds a missing member, which is how transactionId gets into a request built without one.
    auto with = [&](const json::json_pointer &at, const json &value) {
        json request = good;
        request[at] = value;
        return request.dump();
    };
    // A member can only be erased from the object that holds it, so this goes to the parent and
    // erases the last token. For "/connectorId" the parent is the request itself.
    auto without = [&](const json::json_pointer &at) {
        json request = good;
        request[at.parent_pointer()].erase(at.back());
        return request.dump();
    };
    // Extended with / for deeper members; a number selects an array element, so the limit cases
    // end in chargingSchedulePeriod/0/limit.
    const json::json_pointer schedule("/csChargingProfiles/chargingSchedule");
    // 99999999999 is beyond a 32-bit int and 1e300 is a valid JSON number far beyond any integer
    // type, so both have to be refused instead of being narrowed to some other value.
    struct Case {
        const char *action;
        std::string request;
    } cases[] = {
        {"SetChargingProfile", "[1]"},
        {"SetChargingProfile", "{\"connectorId\":0,"},
        {"SetChargingProfile", without(json::json_pointer("/connectorId"))},
        {"SetChargingProfile", with(json::json_pointer("/connectorId"), "0")},
        {"SetChargingProfile", with(json::json_pointer("/connectorId"), -1)},
        {"SetChargingProfile", with(json::json_pointer("/connectorId"), 99999999999LL)},
        {"SetChargingProfile", without(json::json_pointer("/csChargingProfiles"))},
        {"SetChargingProfile", with(json::json_pointer("/csChargingProfiles"), "profile")},
        {"SetChargingProfile", without(json::json_pointer("/csChargingProfiles/chargingProfilePurpose"))},
        {"SetChargingProfile", with(json::json_pointer("/csChargingProfiles/chargingProfilePurpose"), 3)},
        {"SetChargingProfile", with(json::json_pointer("/csChargingProfiles/transactionId"), "4711")},
        {"SetChargingProfile", with(json::json_pointer("/csChargingProfiles/transactionId"), 99999999999LL)},
        {"SetChargingProfile", without(schedule)},
        {"SetChargingProfile", with(schedule / "chargingRateUnit", "kW")},
        {"SetChargingProfile", with(schedule / "chargingRateUnit", json::array({"A"}))},
        {"SetChargingProfile", without(schedule / "chargingSchedulePeriod")},
        {"SetChargingProfile", with(schedule / "chargingSchedulePeriod", json::array({20}))},
        {"SetChargingProfile", with(schedule / "chargingSchedulePeriod" / 0 / "limit", "20")},
        {"SetChargingProfile", with(schedule / "chargingSchedulePeriod" / 0 / "limit", -1)},
        {"SetChargingProfile", with(schedule / "chargingSchedulePeriod" / 0 / "limit", 1e300)},
        {"SetChargingProfile", without(schedule / "chargingSchedulePeriod" / 0 / "limit")},
        {"ClearChargingProfile", "[1]"},
        {"ClearChargingProfile", "{\"id\":\"1\"}"},
        {"ClearChargingProfile", "{\"connectorId\":1.5}"},
        {"ClearChargingProfile", "{\"stackLevel\":99999999999}"},
        {"ClearChargingProfile", "{\"chargingProfilePurpose\":{}}"},
        {"GetCompositeSchedule", "{\"connectorId\":1}"},
        {"GetCompositeSchedule", "{\"connectorId\":1,\"duration\":\"3600\"}"},
        {"GetCompositeSchedule", "{\"connectorId\":1,\"duration\":-1}"},
        {"GetCompositeSchedule", "{\"connectorId\":1,\"duration\":99999999999}"},
        {"GetCompositeSchedule", "{\"connectorId\":\"1\",\"duration\":60}"},
        {"GetCompositeSchedule", "{\"duration\":60,\"chargingRateUnit\":1}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.request);
        EXPECT_EQ(dispatch(c.action, c.request), CALL_MALFORMED);
        // The handler only reports the request as malformed and queues nothing itself; the error
        // answer is made by its caller, as the frame at the end shows.
        EXPECT_TRUE(answers().empty());
        EXPECT_TRUE(takeSmartFrames().empty());
        EXPECT_EQ(currentLimit(), -1);
    }
    // The frame parser turns them into a CALLERROR.
    parseOcppJFrame("[2,\"bad-1\",\"GetCompositeSchedule\",{\"connectorId\":1}]");
    std::vector<json> sent = answers();
    ASSERT_EQ(sent.size(), 1u);
    // 4 is the OCPP-J message type of a CALLERROR; the request's own id and the error code follow
    // it.
    EXPECT_EQ(sent[0][0], 4);
    EXPECT_EQ(sent[0][1], "bad-1");
    EXPECT_EQ(sent[0][2], "FormationViolation");
}

// The forwarded messages carry no request id, so order is the only link between a reply and its
// request. Each kind has its own turn: the first clear reply belongs to clear-1 and the first
// schedule reply to schedule-1, however the two kinds are interleaved.
TEST_F(ChargingProfileRequests, EachRequestGetsTheServicesReplyInTurn)
{
    ASSERT_EQ(dispatch("ClearChargingProfile", "{\"id\":3}", "clear-1"), CALL_HANDLED);
    ASSERT_EQ(dispatch("ClearChargingProfile", "{\"connectorId\":1,\"chargingProfilePurpose\":\"TxProfile\"}", "clear-2"),
              CALL_HANDLED);
    ASSERT_EQ(dispatch("GetCompositeSchedule", "{\"connectorId\":1,\"duration\":3600,\"chargingRateUnit\":\"A\"}",
                       "schedule-1"),
              CALL_HANDLED);
    ASSERT_EQ(dispatch("GetCompositeSchedule", "{\"connectorId\":0,\"duration\":60}", "schedule-2"), CALL_HANDLED);
    EXPECT_TRUE(answers().empty()) << "answered when the service replies";
    std::vector<std::string> sent = takeSmartFrames();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "{\"type\":\"ClearChargingProfileMessage\",\"data\":{\"id\":3}}");
    EXPECT_EQ(json::parse(sent[1])["data"], json({{"connectorId", 1}, {"chargingProfilePurpose", "TxProfile"}}));
    // The schedule request travels as a numbered command whose payload is just the duration; the
    // connector and the rate unit are not in the message.
    EXPECT_EQ(json::parse(sent[2]), json({{"type", "command"}, {"data", {{"commandId", 3}, {"payload", 3600}}}}));
    EXPECT_EQ(json::parse(sent[3])["data"]["payload"], 60);

    const json schedule = {{"status", "Accepted"}, {"connectorId", 1}, {"chargingSchedule", {{"chargingRateUnit", "A"}}}};
    parseSmartMessage(R"({"type":"clearChargingProfile","data":"Unknown"})");
    // The data of this reply becomes the answer's payload as a whole.
    parseSmartMessage(json({{"type", "CompositeSchedule"}, {"data", schedule}}).dump().c_str());
    parseSmartMessage(R"({"type":"clearChargingProfile","data":"Accepted"})");
    // A status the station does not recognise still uses up the turn of schedule-2, which is
    // answered with Rejected.
    parseSmartMessage(R"({"type":"CompositeSchedule","data":{"status":"Maybe"}})");
    // A reply that answers no request is dropped.
    parseSmartMessage(R"({"type":"clearChargingProfile","data":"Accepted"})");
    // The answers stand in the order of the replies, so schedule-1 comes before clear-2 although
    // it was asked later.
    EXPECT_EQ(answers(), std::vector<json>({
                             json::array({3, "clear-1", {{"status", "Unknown"}}}),
                             json::array({3, "schedule-1", schedule}),
                             json::array({3, "clear-2", {{"status", "Accepted"}}}),
                             json::array({3, "schedule-2", {{"status", "Rejected"}}}),
                         }));
}

TEST_F(ChargingProfileRequests, ServiceOutOfReachIsAnsweredAtOnce)
{
    // The current hooks are copied and put back with only forward removed, so the rest of the link
    // stays as the fixture set it up.
    SmartChargeHooks hooks = smartChargeHooks();
    hooks.forward = nullptr;
    setSmartChargeHooks(hooks);
    // The same state and profile as the first accepted case of the decision table, so the refusal
    // below can only come from the missing service.
    charging(5, 1);
    ASSERT_EQ(dispatch("SetChargingProfile",
                       profileRequest(1, "TxProfile", running, "A", json::array({period(0, 20)})).dump(), "set-1"),
              CALL_HANDLED);
    ASSERT_EQ(dispatch("ClearChargingProfile", "{}", "clear-1"), CALL_HANDLED);
    ASSERT_EQ(dispatch("GetCompositeSchedule", "{\"connectorId\":1,\"duration\":60}", "schedule-1"), CALL_HANDLED);
    // The fallback depends on the request: ClearChargingProfile knows no Rejected in OCPP 1.6,
    // only Accepted and Unknown.
    EXPECT_EQ(answers(), std::vector<json>({
                             json::array({3, "set-1", {{"status", "Rejected"}}}),
                             json::array({3, "clear-1", {{"status", "Unknown"}}}),
                             json::array({3, "schedule-1", {{"status", "Rejected"}}}),
                         }));
    EXPECT_EQ(currentLimit(), -1) << "a profile the service never got sets no limit";
}
