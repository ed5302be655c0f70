// The central system reads and changes the station's configuration: every
// answer must pass the strict schema and an accepted change must reach
// webconfig.db.
#include "requestStation.h"

using namespace std::chrono_literals;

namespace {

class Configuration : public RequestStation {
protected:
    std::string stored(const char *column)
    {
        return fixtures::read(fixtures::Db::Webconfig, "ocppConfigurations", column).value_or("<null>");
    }
};

}  // namespace

TEST_F(Configuration, CentralSystemReadsEveryKeyAndNamedOnes)
{
    startAndBoot();
    nlohmann::json all = result("GetConfiguration", nlohmann::json::object(), "all");
    ASSERT_TRUE(all.contains("configurationKey")) << all.dump();
    ASSERT_EQ(all["configurationKey"].size(), 60u) << all.dump();
    EXPECT_EQ(all["configurationKey"][0]["key"], "AllowOfflineTxForUnknownId");
    EXPECT_EQ(all["configurationKey"][59]["key"], "LedDimmingSunset");
    for (const auto &entry : all["configurationKey"]) {
        if (entry["key"] == "AuthorizationKey") {
            EXPECT_EQ(entry["value"], "");
        }
    }

    nlohmann::json named = result("GetConfiguration", {{"key", {"heartbeatInterval", "NoSuchKey"}}}, "named");
    ASSERT_EQ(named["configurationKey"].size(), 1u) << named.dump();
    EXPECT_EQ(named["configurationKey"][0]["key"], "HeartbeatInterval");
    EXPECT_EQ(named["configurationKey"][0]["value"], "300");
    EXPECT_EQ(named["unknownKey"], nlohmann::json::array({"NoSuchKey"}));
    expectNoValidationFailures();
}

TEST_F(Configuration, CentralSystemChangesKeys)
{
    startAndBoot();
    struct Case {
        const char *key;
        const char *value;
        const char *status;
        const char *column;  // webconfig.db column afterwards
        const char *saved;
    } cases[] = {
        {"MeterValueSampleInterval", "45", "Accepted", "MeterValueSampleInterval", "45"},
        {"heartbeatinterval", "120", "Accepted", "HeartbeatInterval", "120"},
        {"MeterValueSampleInterval", "99999", "Rejected", "MeterValueSampleInterval", "45"},
        {"NumberOfConnectors", "2", "Rejected", nullptr, nullptr},
        {"SupportedFeatureProfiles", "Core", "Rejected", nullptr, nullptr},
        {"NoSuchKey", "1", "NotSupported", nullptr, nullptr},
        {"AuthorizationKey", "5ec2e70ab1e5ec2e70ab", "RebootRequired", nullptr, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::string tag = "change-" + std::to_string(n++);
        nlohmann::json answer = result("ChangeConfiguration", {{"key", c.key}, {"value", c.value}}, tag);
        EXPECT_EQ(answer.value("status", ""), c.status) << c.key << " = " << c.value;
        if (c.column) {
            EXPECT_EQ(stored(c.column), c.saved) << c.key << " = " << c.value;
        }
    }
    nlohmann::json read = result("GetConfiguration", {{"key", {"MeterValueSampleInterval"}}}, "read");
    EXPECT_EQ(read["configurationKey"][0]["value"], "45") << read.dump();
    EXPECT_EQ(logText().find("5ec2e70ab1e"), std::string::npos) << "the password reached the log";
    expectNoValidationFailures();
}
