// ClearChargingProfile and GetCompositeSchedule are answered from the
// smart-charging service's reply; requests that overlap each get their own.
#include "profileStation.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const auto answerTimeout = 10s;
class ServiceReplies : public ProfileStation {
protected:
    // The frames ocpp sent with this unique id.
    std::vector<json> framesWithId(const std::string &uniqueId) const
    {
        // Reads the raw "message" records, so CALLERROR frames and repeated answers are found too.
        // Records without an outbound field count as outbound and are skipped.
        std::vector<json> found;
        for (const json &record : central.records()) {
            if (record.value("event", "") != "message" || record.value("outbound", true))
                continue;
            // With exceptions off, unreadable text gives a discarded value, which the is_array()
            // check drops; the size check protects frame[1].
            json frame = json::parse(record.value("message", ""), nullptr, false);
            if (frame.is_array() && frame.size() >= 2 && frame[1] == uniqueId)
                found.push_back(frame);
        }
        return found;
    }
};

}  // namespace

TEST_F(ServiceReplies, AnswersComeFromTheService)
{
    startOnline();
    size_t from = smart.frameCount();
    const json clear = {{"connectorId", 1}, {"chargingProfilePurpose", "TxDefaultProfile"}, {"stackLevel", 2}};
    EXPECT_EQ(answer("ClearChargingProfile", clear, "clear"), json({{"status", "Accepted"}}));
    // The service has to get the request's members unchanged, and exactly once.
    EXPECT_EQ(serviceMessages("ClearChargingProfileMessage", from), std::vector<json>({clear}));

    // Moved forward so that only messages caused by the next request are counted.
    from = smart.frameCount();
    json schedule = answer("GetCompositeSchedule", {{"connectorId", 1}, {"duration", 3600}}, "schedule");
    EXPECT_EQ(schedule["status"], "Accepted") << schedule.dump();
    EXPECT_EQ(schedule["chargingSchedule"]["duration"], 3600) << schedule.dump();
    EXPECT_EQ(schedule["chargingSchedule"]["chargingSchedulePeriod"].size(), 3u) << schedule.dump();
    std::vector<json> commands = serviceMessages("command", from);
    ASSERT_EQ(commands.size(), 1u);
    // Only the duration travels to the service, as the payload; connectorId is not part of the
    // command.
    EXPECT_EQ(commands[0], json({{"commandId", 3}, {"payload", 3600}}));
    expectNoValidationFailures();
}

// Holds back the service's replies until two requests of each kind are waiting, then replies by
// hand. The replies carry no request id, so ocpp can match them only by kind and order.
TEST_F(ServiceReplies, OverlappingRequestsEachGetTheirOwnAnswer)
{
    startOnline();
    smart.setAnswering(false);
    size_t from = smart.frameCount();
    // Written raw: the central system's client would wait for each answer before the next call.
    central.sendRaw(R"([2,"clear-1","ClearChargingProfile",{"id":1}])");
    central.sendRaw(R"([2,"clear-2","ClearChargingProfile",{"connectorId":1}])");
    central.sendRaw(R"([2,"schedule-1","GetCompositeSchedule",{"connectorId":1,"duration":60}])");
    central.sendRaw(R"([2,"schedule-2","GetCompositeSchedule",{"connectorId":1,"duration":120}])");
    // Both waits make sure that the service has all four requests before the test checks that none
    // is answered yet and starts replying.
    ASSERT_TRUE(waitForServiceMessages("ClearChargingProfileMessage", 2, from));
    ASSERT_TRUE(waitForServiceMessages("command", 2, from));
    const char *const ids[] = {"clear-1", "clear-2", "schedule-1", "schedule-2"};
    for (const char *id : ids)
        EXPECT_TRUE(framesWithId(id).empty()) << id << " answered before the service replied";

    // The service replies in the order it was asked; one reply more answers nothing.
    smart.sendToSmart(R"({"type":"clearChargingProfile","data":"Unknown"})");
    // The two clear replies differ, "Unknown" and then "Accepted", so swapped answers would show.
    // The schedules differ likewise, in duration (60 and 120) and in number of periods (1 and 2).
    smart.sendToSmart(R"({"type":"clearChargingProfile","data":"Accepted"})");
    smart.sendToSmart(standins::compositeScheduleMessage(60, 1));
    smart.sendToSmart(standins::compositeScheduleMessage(120, 2));
    smart.sendToSmart(R"({"type":"clearChargingProfile","data":"Accepted"})");
    // Waiting for this line means the surplus reply has been handled before the answers are
    // counted, so a second answer caused by it could be seen.
    EXPECT_TRUE(station.waitForLog("clearChargingProfile from the smart-charging service answers no request",
                                   answerTimeout));
    // Waits for at least one answer per id; the loop after it then demands exactly one, which also
    // makes the [0] accesses below valid.
    ASSERT_TRUE(eventually([&] {
        for (const char *id : ids)
            if (framesWithId(id).empty())
                return false;
        return true;
    }));
    for (const char *id : ids)
        EXPECT_EQ(framesWithId(id).size(), 1u) << id;
    EXPECT_EQ(framesWithId("clear-1")[0], json::array({3, "clear-1", {{"status", "Unknown"}}}));
    EXPECT_EQ(framesWithId("clear-2")[0], json::array({3, "clear-2", {{"status", "Accepted"}}}));
    EXPECT_EQ(framesWithId("schedule-1")[0][2]["chargingSchedule"]["duration"], 60);
    EXPECT_EQ(framesWithId("schedule-2")[0][2]["chargingSchedule"]["chargingSchedulePeriod"].size(), 2u);
}
