// ChangeConfiguration from the strict central system, then a restart of ocpp:
// what the station answered is what it keeps. Refused keys, values sent with
// JSON escapes, changes webconfig.db cannot take and a BootNotification
// interval beyond the limit.
#include "configStation.h"

#include <cstdio>
#include <sys/stat.h>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char *const webconfigDb = "/var/lib/holmak/webconfig.db";

class KeptChanges : public ConfigStation {};

}  // namespace

// The refusals all go out in one session and are checked against webconfig.db and GetConfiguration
// straight away. The restart then shows whether a refused value comes back once the program has
// read its configuration afresh.
TEST_F(KeptChanges, ReadOnlyKeysAreRefusedAndStayAsTheyWere)
{
    startOnline();
    struct Case {
        // Differs from key in letter case in two rows, for example LOCALAUTHLISTMAXLENGTH for
        // LocalAuthListMaxLength. Another spelling must neither get round the refusal nor turn the
        // answer into one for an unknown key.
        const char *sent;  // the key as the central system writes it
        const char *key;
        const char *value;
        const char *before;
    } cases[] = {
        {"ChargeProfileMaxStackLevel", "ChargeProfileMaxStackLevel", "99", "10"},
        {"chargingScheduleAllowedChargingRateUnit", "ChargingScheduleAllowedChargingRateUnit", "Power", "Current"},
        {"ChargingScheduleMaxPeriods", "ChargingScheduleMaxPeriods", "1", "24"},
        {"MaxChargingProfilesInstalled", "MaxChargingProfilesInstalled", "0", "10"},
        {"LOCALAUTHLISTMAXLENGTH", "LocalAuthListMaxLength", "5000", "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(changeStatus(c.sent, c.value), "Rejected");
        EXPECT_EQ(stored(c.key), c.before);
        EXPECT_EQ(reported(c.key), c.before);
    }
    restartOcpp();
    json all = result("GetConfiguration", json::object());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Needed because the checks in the loop run only on a match: a key left out of the answer
        // would otherwise pass unnoticed.
        bool found = false;
        for (const json &entry : all.value("configurationKey", json::array()))
            if (entry.value("key", "") == c.key) {
                found = true;
                EXPECT_EQ(entry.value("value", ""), c.before);
                EXPECT_TRUE(entry.value("readonly", false));
            }
        EXPECT_TRUE(found) << all.dump();
    }
    expectNoValidationFailures();
}

// The rows depend on their order, as a refused one expects what an earlier one left behind:
// esc-big must still find the 120 from esc-digits, and esc-zero the text from esc-utf8.
TEST_F(KeptChanges, EscapedValuesAreKeptAsTheTextTheyStandFor)
{
    startOnline();
    struct Case {
        const char *id;
        const char *key;
        const char *written;  // the value as JSON text, between its quotes
        const char *status;   // "" for a CALLERROR
        const char *kept;     // webconfig.db and GetConfiguration afterwards
    } cases[] = {
        {"esc-quote", "FreeModeRFID", R"(\u0041\"B\\C)", "Accepted", "A\"B\\C"},
        {"esc-digits", "MeterValueSampleInterval", R"(\u0031\u0032\u0030)", "Accepted", "120"},
        {"esc-utf8", "FreeModeRFID", R"(\u00e9t\u00e9)", "Accepted", "\xc3\xa9t\xc3\xa9"},
        {"esc-list", "MeterValuesSampledData", R"(Voltage\u002cPower.Offered)", "Accepted", "Voltage,Power.Offered"},
        {"esc-big", "MeterValueSampleInterval", R"(\u0039\u0039\u0039\u0039\u0039)", "Rejected", "120"},
        {"esc-zero", "FreeModeRFID", R"(A\u0000B)", "", "\xc3\xa9t\xc3\xa9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Counted before the request goes out, so the agent's message is found even if it arrives
        // ahead of the answer, and one from an earlier FreeModeRFID row is not taken for it.
        size_t agentFrom = station.agent.frameCount();
        json answer = rawAnswer(c.id, std::string("[2,\"") + c.id + "\",\"ChangeConfiguration\",{\"key\":\"" + c.key +
                                          "\",\"value\":\"" + c.written + "\"}]");
        if (*c.status) {
            EXPECT_EQ(answer, json::array({3, c.id, {{"status", c.status}}}));
        } else {
            // A CALLERROR has five elements: type 4, the id, a code, a description and details.
            // The size is asserted first so that answer[0] is read only from a complete frame.
            ASSERT_EQ(answer.size(), 5u) << answer.dump();
            EXPECT_EQ(answer[0], 4);
        }
        EXPECT_EQ(stored(c.key), c.kept);
        if (std::string(c.key) == "FreeModeRFID" && std::string(c.status) == "Accepted") {
            auto told = station.agent.waitFor(standins::receivedFrom("OCPP1.6", "freeModeRFID"), 5s, agentFrom);
            ASSERT_TRUE(told);
            // With exceptions turned off, a body that is not JSON becomes a discarded value, so
            // the search below fails with the body printed instead of throwing.
            json message = json::parse(told->body, nullptr, false);
            // Both sides are dumped so that they carry the same escaping, and the quotes around
            // the dumped value make it match a whole string, not a part of a longer one.
            EXPECT_NE(message.dump().find(json(c.kept).dump()), std::string::npos) << told->body;
        }
    }
    restartOcpp();
    // The last accepted value of each key has to survive, so the sampling interval is 120 and not
    // the refused 99999.
    EXPECT_EQ(reported("FreeModeRFID"), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(reported("MeterValueSampleInterval"), "120");
    EXPECT_EQ(reported("MeterValuesSampledData"), "Voltage,Power.Offered");
    expectNoValidationFailuresButRawAnswers();
}

// Each row blocks the write in its own way, sends a change and removes the obstacle before
// checking anything, because the checks need webconfig.db readable again.
TEST_F(KeptChanges, AChangeWebconfigCannotTakeIsRefusedAndNotKept)
{
    startOnline();
    const std::string away = std::string(webconfigDb) + ".away";
    const std::string urlFile = "/var/lib/holmak/connectionURL.json";
    // A well-formed address on the running central system, so the value itself gives no cause for
    // a refusal; only the identity at its end differs from the present one.
    const std::string goodUrl = central.url() + "/ocpp/NQX36-ELSEWHERE";
    struct Case {
        const char *how;
        const char *key;
        std::string value;
        // With nullptr the checks per row are skipped; for ConnectionURL the identity after the
        // restart tells whether the change was kept.
        const char *before;  // reported and stored before and after
    } cases[] = {
        {"away", "MeterValueSampleInterval", "45", "60"},
        {"locked", "HeartbeatInterval", "120", "60"},
        {"locked", "AuthorizationKey", "6e33772d70617373", ""},
        {"away", "LocalPreAuthorize", "TRUE", "FALSE"},
        {"url file is a folder", "ConnectionURL", goodUrl, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.how);
        std::string status;
        if (std::string(c.how) == "away") {
            // The path is empty only while the change is sent. Moving the file back also replaces
            // a new database, should one have been created there meanwhile.
            ASSERT_EQ(std::rename(webconfigDb, away.c_str()), 0);
            status = changeStatus(c.key, c.value);
            ASSERT_EQ(std::rename(away.c_str(), webconfigDb), 0);
        } else if (std::string(c.how) == "locked") {
            // The lock object lives to the end of this branch, so it is gone before stored() reads
            // the database.
            DatabaseLock lock(webconfigDb);
            status = changeStatus(c.key, c.value);
        } else {
            // A folder at this path cannot be opened as a file for writing. mkdir succeeds only if
            // nothing was there before, and rmdir only if the folder is still empty.
            ASSERT_EQ(mkdir(urlFile.c_str(), 0755), 0);
            status = changeStatus(c.key, c.value);
            ASSERT_EQ(rmdir(urlFile.c_str()), 0);
        }
        EXPECT_EQ(status, "Rejected");
        if (c.before) {
            EXPECT_EQ(stored(c.key), c.before);
            // GetConfiguration gives an empty value for the password whatever is kept, so
            // comparing it would prove nothing; webconfig.db is the only witness for this key.
            if (std::string(c.key) != "AuthorizationKey") {
                EXPECT_EQ(reported(c.key), c.before) << "the refused value was taken in memory";
            }
        }
    }
    // Nothing of it returns with the restart; the station comes back where it was.
    EXPECT_EQ(restartOcpp(), "NQX36-AUTH");
    for (const Case &c : cases)
        if (c.before && std::string(c.key) != "AuthorizationKey") {
            EXPECT_EQ(reported(c.key), c.before) << c.key;
            EXPECT_EQ(stored(c.key), c.before) << c.key;
        }
    expectNoValidationFailures();
}

TEST_F(KeptChanges, BootIntervalBeyondTheLimitIsNotTaken)
{
    harness::CentralSystem::Options options;
    options.heartbeatInterval = 100000;
    // The database starts with 300, which differs from both intervals the central system offers,
    // so it is plain which value the station holds.
    startOnline({{fixtures::Db::Webconfig, "ocppConfigurations", "HeartbeatInterval", "300"}}, options);
    EXPECT_TRUE(station.waitForLog("BootNotification interval \"100000\" refused, kept 300", 5s));
    EXPECT_EQ(reported("HeartbeatInterval"), "300");
    EXPECT_EQ(stored("HeartbeatInterval"), "300");
    // The central system still answers with 100000, so the restarted program has to refuse it a
    // second time.
    restartOcpp();
    EXPECT_EQ(reported("HeartbeatInterval"), "300");
    EXPECT_EQ(stored("HeartbeatInterval"), "300");

    // The limit itself is taken from the answer, and kept.
    central.stop();
    // The limit is inclusive: 86500 replaces the 300 in use and in webconfig.db, while 100000 did
    // not.
    options.heartbeatInterval = 86500;
    central.start(options);
    // The central system may listen on another port after its restart, so the station needs the
    // new address before it starts again.
    fixtures::apply({{fixtures::Db::Webconfig, "ocppSettings", "centralSystemAddress", central.url() + "/ocpp"}});
    restartOcpp();
    EXPECT_EQ(reported("HeartbeatInterval"), "86500");
    EXPECT_EQ(stored("HeartbeatInterval"), "86500");
    expectNoValidationFailures();
}
