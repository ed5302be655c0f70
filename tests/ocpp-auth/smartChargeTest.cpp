// The smart-charging service's current limit reaches the power board as
// command 10, whole frames are read on its link, and a Ping is answered.
#include "authStation.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
const std::chrono::seconds answerTimeout(10);
class SmartCharge : public AuthStation {};
}  // namespace

TEST_F(SmartCharge, CurrentLimitBecomesBoardCommandTen)
{
    startOnline();
    sendToOcpp({{"type", "maximumCurrent"}, {"data", {{"value", 32}}}});
    ASSERT_TRUE(station.waitForLog("maximumCurrent: 32", answerTimeout));
    struct Case {
        json message;
        int payload;
    } cases[] = {
        {{{"type", "currentLimit"}, {"value", 16}}, 16},
        {{{"type", "currentLimit"}, {"value", 40}}, 32},  // above the installation's maximum
        {{{"type", "currentLimit"}, {"value", 3}}, 1},    // 1 stands for 5 A or less
        // Longer than the router's 2047 bytes: read whole on this link.
        {{{"type", "currentLimit"}, {"note", std::string(3000, 'n')}, {"value", 20}}, 20},
    };
    for (const Case &c : cases) {
        size_t from = station.agent.frameCount();
        smart.sendToSmart(c.message.dump());
        auto command = boardCommand(from, 10, answerTimeout);
        ASSERT_TRUE(command) << c.message.dump().substr(0, 60);
        EXPECT_EQ((*command)["payload"], c.payload) << c.message.dump().substr(0, 60);
    }
    size_t from = smart.frameCount();
    smart.sendPing();
    EXPECT_TRUE(smart.waitFor(standins::receivedFrom("Smart", "Pong"), answerTimeout, from));
}
