// Without a central system: a cached card is accepted under
// LocalAuthorizeOffline, an unknown one only with AllowOfflineTxForUnknownId.
#include "authStation.h"
#include "stationStores.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::chrono::seconds answerTimeout(10);

class OfflineCards : public AuthStation {
protected:
    void startWithUnknownCards(const char *allowed)
    {
        // The cache file is written before the launch, so the program finds CACHED1 in it from the
        // start.
        writeAuthorizationCache({"CACHED1"});
        startOffline({{fixtures::Db::Webconfig, "ocppConfigurations", "LocalAuthorizeOffline", "TRUE"},
                      {fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationCacheEnabled", "TRUE"},
                      {fixtures::Db::Webconfig, "ocppConfigurations", "AllowOfflineTxForUnknownId", allowed}});
    }
};

}  // namespace

TEST_F(OfflineCards, CachedAndUnknownCardsAreAcceptedWhenAllowed)
{
    startWithUnknownCards("TRUE");
    for (const char *card : {"CACHED1", "UNKNOWN1"}) {
        // The service and the agent count frames separately, so each needs its own position, both
        // taken before the card is presented.
        size_t smartFrom = smart.frameCount();
        size_t from = present(card);
        auto response = authorizationResponse(from, answerTimeout);
        ASSERT_TRUE(response) << card;
        EXPECT_EQ(*response, json({{"status", "Accepted"}, {"idTag", card}})) << card;
        EXPECT_TRUE(smartCommand(smartFrom, 1, answerTimeout)) << card;
    }
    EXPECT_TRUE(station.waitForLog("AllowOfflineTxForUnknownId is called", 1s));
}

TEST_F(OfflineCards, UnknownCardGetsNoAnswerWhenNotAllowed)
{
    startWithUnknownCards("FALSE");
    // A missing answer cannot be waited for, so a cached card follows as a marker. Since from lies
    // before both cards, an answer to UNKNOWN1 arriving first would be the one returned below and
    // fail the comparison; one arriving between the marker's answer and the count would make the
    // size 2.
    size_t from = present("UNKNOWN1");
    present("CACHED1");
    auto response = authorizationResponse(from, answerTimeout);
    ASSERT_TRUE(response);
    EXPECT_EQ(*response, json({{"status", "Accepted"}, {"idTag", "CACHED1"}}));
    EXPECT_EQ(authorizationResponses(from).size(), 1u) << "the unknown card was answered";
    EXPECT_TRUE(station.waitForLog("idTag UNKNOWN1 can be decided neither here nor by the central system", 1s));
}
