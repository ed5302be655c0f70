// The road of one card against the strict central system: what each card's
// answer is, how the same card stops, another card is refused, and how an
// unplugged start times out.
#include "authStation.h"
#include "stationStores.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::chrono::seconds answerTimeout(10);

class CardRoad : public AuthStation {};

json authorizationStatus(const std::string &status)
{
    return {{"type", "AuthorizationStatus"}, {"status", status}};
}

}  // namespace

TEST_F(CardRoad, EachCardReachesTheRouterWithItsStatus)
{
    writeLocalList({"LISTED1"});
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "LocalPreAuthorize", "TRUE"},
                 {fixtures::Db::Webconfig, "ocppConfigurations", "LocalAuthListEnabled", "TRUE"}});
    central.setIdTagStatus("BLOCK1", "Blocked");
    central.setIdTagStatus("EXPIRE1", "Expired");
    central.setIdTagStatus("INVALID1", "Invalid");
    struct Case {
        const char *card;
        const char *idTag;   // as the station names it
        const char *status;
        bool askedCentralSystem;
    } cases[] = {
        {"ACCEPT1", "ACCEPT1", "Accepted", true},
        {"BLOCK1", "BLOCK1", "Blocked", true},
        {"EXPIRE1", "EXPIRE1", "Expired", true},
        {"INVALID1", "INVALID1", "Invalid", true},
        {"abc123", "ABC123", "Accepted", true},
        {"LISTED1", "LISTED1", "Accepted", false},  // in the local list: answered at once
    };
    for (const Case &c : cases) {
        size_t calls = authorizeCalls().size();
        size_t smartFrom = smart.frameCount();
        size_t from = present(c.card);
        auto response = authorizationResponse(from, answerTimeout);
        ASSERT_TRUE(response) << c.card;
        EXPECT_EQ((*response)["status"], c.status) << c.card;
        EXPECT_EQ((*response)["idTag"], c.idTag) << c.card;
        std::vector<json> after = authorizeCalls();
        ASSERT_EQ(after.size(), calls + (c.askedCentralSystem ? 1 : 0)) << c.card;
        if (c.askedCentralSystem) {
            EXPECT_EQ(after.back()["params"], json({{"idTag", c.idTag}})) << c.card;
        }
        if (std::string(c.status) == "Accepted") {
            EXPECT_TRUE(smartCommand(smartFrom, 1, answerTimeout)) << c.card << ": power delivery not started";
        }
    }

    // An empty card and one over 20 characters decide nothing: the next card's answer is the only one.
    size_t calls = authorizeCalls().size();
    size_t from = present("");
    present("ABCDEFGHIJKLMNOPQRSTU");
    present("AFTER1");
    ASSERT_TRUE(authorizationResponse(from, answerTimeout));
    std::vector<json> responses = authorizationResponses(from);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0]["idTag"], "AFTER1");
    ASSERT_EQ(authorizeCalls().size(), calls + 1);
    EXPECT_EQ(authorizeCalls().back()["params"]["idTag"], "AFTER1");
    expectNoValidationFailures();
}

TEST_F(CardRoad, SameCardStopsAnotherIsRefusedAnUnpluggedStartTimesOut)
{
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "ConnectionTimeOut", "5"}});
    station.agent.setPilotState(0);
    // The start supervision waits only while a current is offered.
    size_t commands = station.agent.frameCount();
    smart.sendCurrentLimit(16);
    ASSERT_TRUE(boardCommand(commands, 10, answerTimeout));

    // Accepted, and the agent reports the session authorised: Preparing while no cable.
    size_t records = central.records().size();
    size_t from = present("SESS1");
    ASSERT_EQ((*authorizationResponse(from, answerTimeout))["status"], "Accepted");
    sendToOcpp(authorizationStatus("Start"));
    EXPECT_TRUE(statusNotification(records, "Preparing", answerTimeout));

    // Another card before the cable is refused; the same card again cancels.
    from = present("OTHER1");
    auto refused = authorizationResponse(from, answerTimeout);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, json({{"status", "Invalid"}, {"idTag", "OTHER1"}}));
    records = central.records().size();
    size_t smartFrom = smart.frameCount();
    from = present("SESS1");
    auto cancelled = authorizationResponse(from, answerTimeout);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(*cancelled, json({{"status", "Accepted"}, {"idTag", "SESS1"}}));
    EXPECT_TRUE(smartCommand(smartFrom, 2, answerTimeout)) << "power delivery not stopped";
    EXPECT_TRUE(statusNotification(records, "Available", answerTimeout));
    sendToOcpp(authorizationStatus("Finish"));

    // A charging session: another card is refused, the starting card stops it.
    from = present("SESS2");
    ASSERT_EQ((*authorizationResponse(from, answerTimeout))["status"], "Accepted");
    station.agent.startCharging();
    ASSERT_TRUE(station.waitForLog("start trans send is ok", answerTimeout));
    from = present("OTHER2");
    EXPECT_EQ((*authorizationResponse(from, answerTimeout))["status"], "Invalid");
    smartFrom = smart.frameCount();
    from = present("SESS2");
    EXPECT_EQ(*authorizationResponse(from, answerTimeout), json({{"status", "Accepted"}, {"idTag", "SESS2"}}));
    EXPECT_TRUE(smartCommand(smartFrom, 2, answerTimeout)) << "charging not stopped";
    station.agent.stopCharging();
    station.agent.unplug();

    // Authorised but never plugged in: Timeout after ConnectionTimeOut + 1 seconds.
    from = present("TIME1");
    ASSERT_EQ((*authorizationResponse(from, answerTimeout))["status"], "Accepted");
    records = central.records().size();
    smartFrom = smart.frameCount();
    from = station.agent.frameCount();
    sendToOcpp(authorizationStatus("Start"));
    auto timedOut = authorizationResponse(from, answerTimeout);
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(*timedOut, json({{"status", "Timeout"}, {"idTag", "TIME1"}}));
    EXPECT_TRUE(smartCommand(smartFrom, 2, answerTimeout));
    EXPECT_TRUE(statusNotification(records, "Available", answerTimeout));
    expectNoValidationFailures();
}
