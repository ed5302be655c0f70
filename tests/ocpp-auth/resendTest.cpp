// A central system that never answers an Authorize: the same frame is sent
// again 16 s after it was first sent; 32 s after it the second resend is
// queued and the link dropped in the same step, so that copy never leaves.
#include "authStation.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {
class AuthorizeResend : public AuthStation {};

double secondsBetween(const json &first, const json &second)
{
    return second["time"].get<double>() - first["time"].get<double>();
}
}  // namespace

TEST_F(AuthorizeResend, ResentThenTheLinkIsDropped)
{
    startOnline();
    central.noAnswerForIdTag("SILENT1");
    size_t from = present("SILENT1");
    auto dropped = central.waitFor(
        [](const harness::CentralSystem::Record &record) { return record.value("event", "") == "disconnect"; }, 45s);
    ASSERT_TRUE(dropped) << "the link was not dropped";
    std::vector<json> calls = authorizeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["messageId"], calls[0]["messageId"]);
    EXPECT_NEAR(secondsBetween(calls[0], calls[1]), 16, 2);
    EXPECT_NEAR(secondsBetween(calls[0], *dropped), 32, 3);
    EXPECT_TRUE(station.waitForLog("auth receive error", 1s));
    EXPECT_TRUE(authorizationResponses(from).empty());
    expectNoValidationFailures();
}
