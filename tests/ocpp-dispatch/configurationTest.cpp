// The central system reads and changes the station's configuration: every
// answer must pass the strict schema and an accepted change must reach
// webconfig.db.
#include "requestStation.h"
#include "station_files.h"

#include <cstdio>

using namespace std::chrono_literals;

namespace {
const auto bootWait = 40s;

class Configuration : public RequestStation {
protected:
    // A column without a value reads as "<null>", which keeps it apart from one holding an empty
    // string.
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
    // The size together with the first and last key pins the order of the list: a key added or
    // removed changes the count, and one placed at either end also shifts index 0 or 59.
    ASSERT_EQ(all["configurationKey"].size(), 60u) << all.dump();
    EXPECT_EQ(all["configurationKey"][0]["key"], "AllowOfflineTxForUnknownId");
    EXPECT_EQ(all["configurationKey"][59]["key"], "LedDimmingSunset");
    for (const auto &entry : all["configurationKey"]) {
        // The password must not be readable by the central system, so its entry is present but
        // empty.
        if (entry["key"] == "AuthorizationKey") {
            EXPECT_EQ(entry["value"], "");
        }
    }

    // The key is asked for with a small h and comes back in the station's own spelling. Its 300 is
    // the interval from the BootNotification answer in startAndBoot(). Unknown names go into a
    // list of their own and do not fail the request.
    nlohmann::json named = result("GetConfiguration", {{"key", {"heartbeatInterval", "NoSuchKey"}}}, "named");
    ASSERT_EQ(named["configurationKey"].size(), 1u) << named.dump();
    EXPECT_EQ(named["configurationKey"][0]["key"], "HeartbeatInterval");
    EXPECT_EQ(named["configurationKey"][0]["value"], "300");
    EXPECT_EQ(named["unknownKey"], nlohmann::json::array({"NoSuchKey"}));
    expectNoValidationFailures();
}

// The rows run in order on one station: the refused 99999 must leave the 45 that the first row
// stored.
TEST_F(Configuration, CentralSystemChangesKeys)
{
    startAndBoot();
    struct Case {
        const char *key;
        const char *value;
        const char *status;
        // nullptr where only the answer is checked; the loop then skips the database.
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
        // Each call gets its own tag because result() finds the answer by the tag alone; a
        // repeated one could match an earlier answer.
        std::string tag = "change-" + std::to_string(n++);
        nlohmann::json answer = result("ChangeConfiguration", {{"key", c.key}, {"value", c.value}}, tag);
        EXPECT_EQ(answer.value("status", ""), c.status) << c.key << " = " << c.value;
        if (c.column) {
            EXPECT_EQ(stored(c.column), c.saved) << c.key << " = " << c.value;
        }
    }
    nlohmann::json read = result("GetConfiguration", {{"key", {"MeterValueSampleInterval"}}}, "read");
    EXPECT_EQ(read["configurationKey"][0]["value"], "45") << read.dump();
    // Only the first 11 characters are searched for, so a shortened password in the log is caught
    // as well.
    EXPECT_EQ(logText().find("5ec2e70ab1e"), std::string::npos) << "the password reached the log";
    expectNoValidationFailures();
}

// Refused and accepted changes are mixed in one session, then both sides restart with the new
// password. The station can only boot again if it kept the accepted address and password, and the
// refused keys must read as before.
TEST_F(Configuration, OnlyKeptChangesSurviveARestart)
{
    harness::CentralSystem::Options options;
    options.password = "s3cret";
    startStation(options, {{fixtures::Db::Webconfig, "ocppConfigurations", "AuthorizationKey", "s3cret"}});
    ASSERT_TRUE(central.waitForCall("BootNotification", bootWait)) << logText();
    const std::string address = "ws://127.0.0.1:" + std::to_string(central.port());
    // Read from the database and not written out here, so the comparison after the restart holds
    // whatever the station began with.
    const std::string stackLevel = stored("ChargeProfileMaxStackLevel");
    const std::string sampleInterval = stored("MeterValueSampleInterval");
    // The refused addresses each break one thing: port 0, the http scheme, and a path without an
    // identity. The last row moves the station for good, but it takes effect only with the
    // restart, so the requests that follow still use the old connection.
    struct Case {
        std::string key;
        std::string value;
        const char *status;
    } cases[] = {
        {"ChargeProfileMaxStackLevel", "9", "Rejected"},
        {"ConnectionURL", "ws://127.0.0.1:0/ocpp/NQX36-MOVED", "Rejected"},
        {"ConnectionURL", "http://127.0.0.1:9/ocpp/NQX36-MOVED", "Rejected"},
        {"ConnectionURL", "ws://127.0.0.1/", "Rejected"},
        {"AuthorizationKey", "6e33772d70617373", "RebootRequired"},  // "n3w-pass"
        {"ConnectionURL", address + "/ocpp/NQX36-MOVED", "RebootRequired"},
    };
    int n = 0;
    for (const Case &c : cases) {
        nlohmann::json answer = result("ChangeConfiguration", {{"key", c.key}, {"value", c.value}}, "keep-" + std::to_string(n++));
        EXPECT_EQ(answer.value("status", ""), c.status) << c.key << " = " << c.value;
    }
    // The password is sent as hex and stored as the text of its bytes: 6e becomes n, 33 becomes 3.
    EXPECT_EQ(stored("AuthorizationKey"), "n3w-pass");

    // webconfig.db cannot be written: the change is refused, not lost later.
    const std::string db = "/var/lib/holmak/webconfig.db";
    // 45 is a value the station accepts at other times, so the refusal comes from the absent file.
    // It is moved back before the checks, as stored() reads the same path.
    ASSERT_EQ(std::rename(db.c_str(), (db + ".away").c_str()), 0);
    nlohmann::json refused = result("ChangeConfiguration", {{"key", "MeterValueSampleInterval"}, {"value", "45"}}, "away");
    ASSERT_EQ(std::rename((db + ".away").c_str(), db.c_str()), 0);
    EXPECT_EQ(refused.value("status", ""), "Rejected");

    // Sent with a JSON escape, kept as the text it stands for.
    central.sendRaw(R"([2,"raw-rfid","ChangeConfiguration",{"key":"FreeModeRFID","value":"\u0041BC"}])");
    // The request sent above contains the id too, so only a record marked as not outbound counts
    // as the answer; one without the mark is taken as outbound and passed over.
    auto raw = central.waitFor([](const auto &r) {
        return r.value("event", "") == "message" && r.value("message", "").find("raw-rfid") != std::string::npos &&
               !r.value("outbound", true);
    }, 10s);
    ASSERT_TRUE(raw) << logText();
    EXPECT_NE((*raw)["message"].template get<std::string>().find("Accepted"), std::string::npos) << raw->dump();
    EXPECT_EQ(stored("FreeModeRFID"), "ABC");

    // The restart takes the new address and password.
    ocpp.stop();
    central.stop();
    options.password = "n3w-pass";
    options.port = std::stoi(address.substr(address.rfind(':') + 1));
    central.start(options);
    ocpp.start({harness::binaryPath("ocpp/ocpp")});
    auto boot = central.waitForCall("BootNotification", bootWait);
    ASSERT_TRUE(boot) << logText();
    // The identity is the last part of the path in the accepted ConnectionURL.
    EXPECT_EQ(boot->value("identity", ""), "NQX36-MOVED");
    ASSERT_TRUE(waitForLog("BootStatus: 0", 10s)) << logText();
    EXPECT_EQ(stored("ChargeProfileMaxStackLevel"), stackLevel);
    EXPECT_EQ(stored("MeterValueSampleInterval"), sampleInterval);
    nlohmann::json read = result("GetConfiguration", {{"key", {"FreeModeRFID", "ChargeProfileMaxStackLevel"}}}, "after");
    // The entries come back in the order in which the keys were asked for, which the two indexes
    // below rely on.
    ASSERT_EQ(read["configurationKey"].size(), 2u) << read.dump();
    EXPECT_EQ(read["configurationKey"][0]["value"], "ABC") << read.dump();
    EXPECT_EQ(read["configurationKey"][1]["value"], stackLevel) << read.dump();
    // The new identity must also be saved in ocppSettings, not only used for the connection.
    std::string committed = fixtures::read(fixtures::Db::Webconfig, "ocppSettings", "chargePointId").value_or("");
    EXPECT_EQ(committed.c_str(), std::string("NQX36-MOVED"));
}
