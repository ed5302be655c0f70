/*
 * Checks the exact text of the three setting messages on a fake bus: no spaces, "data" before
 * "type", a negative value with its sign, and frames in the order sent.
 */
#include <gtest/gtest.h>

#include "TestStation.h"

TEST(BusLink, SettingsAreCompactWithSortedKeys)
{
    FakeBus bus;
    bus.sendFailsafeTimeout(30);
    bus.sendFailsafeCurrent(-6);
    bus.sendRegbridgeCurrent(16);
    EXPECT_EQ(bus.frames(), (std::vector<std::string>{
                                R"({"data":{"value":30},"type":"failsafeTimeout"})",
                                R"({"data":{"value":-6},"type":"failsafeCurrent"})",
                                R"({"data":{"value":16},"type":"regbridgeCurrent"})",
                            }));
}
