/*
 * Checks how the configuration moves between webconfig.db, agent.db and the in-memory store. A
 * typical test changes a column with SQL, runs one of the read functions, then compares the text,
 * the integer working copy and the column itself, because a repair may reach the store without
 * reaching the database. The write functions are tested the other way round, by querying the
 * database after the call. The store is global and outlives a test, so a test that depends on an
 * empty store resets it first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/centralSystemEndpoint.h"
#include "config/configLoader.h"
#include "config/configStore.h"
#include "config/ocppMode.h"
#include "config/ocppSettings.h"
#include "records/records.h"
#include "testStation.h"
#include "testSupport.h"

class ConfigLoader : public StationTree {
protected:
    void SetUp() override
    {
        StationTree::SetUp();
        createWebconfigDb();
    }
    // Writes the column directly, past the loader's own checks, so bad values can be planted. The
    // value is pasted between single quotes and must not contain one itself; nullptr becomes SQL
    // NULL, which is a different case from the empty string.
    void storeKey(const std::string &key, const char *value)
    {
        execSql(webconfig, "UPDATE ocppConfigurations SET " + key + " = " +
                               (value ? "'" + std::string(value) + "'" : std::string("NULL")) + ";");
    }
    // Asks the database and not the store, so a test can tell a repair that was written back from
    // one made only in memory.
    std::string storedKey(const std::string &key)
    {
        return queryText(webconfig, "SELECT " + key + " FROM ocppConfigurations WHERE rowid = 1");
    }
};

// One stored value and what a load makes of it. text and saved are separate because they can
// differ: a NumberOfConnectors of "x5" becomes "1" in the store while the column keeps "x5".
struct RepairCase {
    const char *key;
    const char *stored; // nullptr: NULL
    const char *text;   // in the store afterwards
    const char *saved;  // in webconfig.db afterwards
    int working;        // working copy, -1: not checked
};

TEST_F(ConfigLoader, BadStoredValuesGetTheirDefaultsInStoreAndDatabase)
{
    // 4294967356 is 2^32 + 60, so a conversion that wrapped at 32 bits would give 60, the same
    // number as the default. Only the text tells the two apart: it must become "60" and not stay
    // as stored.
    const RepairCase cases[] = {
        {"HeartbeatInterval", "abc", "60", "60", 60},
        {"HeartbeatInterval", "99999", "99999", "99999", 99999}, // the limit applies to changes only
        {"HeartbeatInterval", "4294967356", "60", "60", 60},
        {"MeterValueSampleInterval", "-5", "60", "60", 60},
        {"ConnectionTimeOut", "", "30", "30", 30},
        {"TransactionMessageAttempts", nullptr, "3", "3", 3},
        {"StopTransactionOnInvalidId", "maybe", "TRUE", "TRUE", 1},
        {"BootNotificationAfterConnectionLoss", nullptr, "True", "True", 1},
        {"AllowOfflineTxForUnknownId", "true", "true", "true", 1},
        {"LocalPreAuthorize", "x", "FALSE", "FALSE", 0},
        {"GetConfigurationMaxKeys", "x", "x", "x", -1}, // its default is refused: the value stays
        {"NumberOfConnectors", "x5", "1", "x5", 1},     // reset in memory, never written
        {"NumberOfConnectors", "2", "2", "2", 2},
    };
    for (const RepairCase &c : cases) {
        // Clears what the previous case loaded, so a value that is not read again cannot pass by
        // accident. The database is not rebuilt: a column keeps what an earlier case left in it
        // until a later case overwrites it.
        resetConfigurationState();
        storeKey(c.key, c.stored);
        ASSERT_EQ(readOcppConfigurations(1), 0) << c.key;
        // Count stands for "not found". The cast from index to ConfigKey relies on the table rows
        // being in the same order as the enum; a misspelt key in the cases leaves Count and stops
        // the test at the assertion below.
        ConfigKey key = ConfigKey::Count;
        for (int i = 0; i < configurationKeyCount; i++)
            if (std::string(configurationKeyTable[i].name) == c.key)
                key = static_cast<ConfigKey>(i);
        ASSERT_NE(key, ConfigKey::Count);
        EXPECT_EQ(configText(key), c.text) << c.key << " = " << (c.stored ? c.stored : "NULL");
        EXPECT_EQ(storedKey(c.key), c.saved) << c.key << " = " << (c.stored ? c.stored : "NULL");
        if (c.working >= 0) {
            EXPECT_EQ(configWorkingCopy(key), c.working) << c.key;
        }
    }
}

// One load sends one routing frame, and its status is true as soon as either of the two flags is
// true. The third case also shows that lower-case "true" counts.
TEST_F(ConfigLoader, LoadTellsTheAgentWhetherOfflineAuthorisationApplies)
{
    captureRoutingFrames();
    const struct {
        const char *allowOffline;
        const char *localOffline;
        const char *status;
    } cases[] = {{"FALSE", "FALSE", "false"}, {"TRUE", "FALSE", "true"}, {"FALSE", "true", "true"}};
    for (const auto &c : cases) {
        storeKey("AllowOfflineTxForUnknownId", c.allowOffline);
        storeKey("LocalAuthorizeOffline", c.localOffline);
        readOcppConfigurations(1);
        // The frames are taken after every load, so the expected size of one applies to this load
        // alone.
        std::vector<std::string> frames = takeRoutingFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NE(frames[0].find("\"ocppOffline\""), std::string::npos) << frames[0];
        EXPECT_NE(frames[0].find(std::string("\"status\": ") + c.status), std::string::npos) << frames[0];
    }
}

TEST_F(ConfigLoader, RepairIsLogged)
{
    storeKey("HeartbeatInterval", "abc");
    // The capture has to exist before the load, since the message is logged while the bad value is
    // being replaced. The expected text is matched letter for letter, including its spelling and
    // the space before the line break.
    CapturedLog log;
    readOcppConfigurations(1);
    EXPECT_NE(log.text().find("UNKOWN HeartbeatInterval value!! Returning to default \n"), std::string::npos);
}

// These two flags are not repaired, unlike StopTransactionOnInvalidId, where "maybe" turns into
// "TRUE". A text such as "yes" counts as 0 in the working copy but stays "yes" in the store.
TEST_F(ConfigLoader, UncheckedFlagsAreOnlyOneForTrue)
{
    const struct {
        const char *stored;
        int flag;
    } cases[] = {{"TRUE", 1}, {"true", 1}, {"FALSE", 0}, {"yes", 0}, {"", 0}};
    for (const auto &c : cases) {
        storeKey("FreeModeActive", c.stored);
        storeKey("LocalAuthListEnabled", c.stored);
        readOcppConfigurations(1);
        EXPECT_EQ(configWorkingCopy(ConfigKey::FreeModeActive), c.flag) << c.stored;
        EXPECT_EQ(configWorkingCopy(ConfigKey::LocalAuthListEnabled), c.flag) << c.stored;
        EXPECT_EQ(configText(ConfigKey::FreeModeActive), c.stored);
    }
}

TEST_F(ConfigLoader, ReloadReplacesTheMeasurandSelection)
{
    // The first load sets flags that the second must clear again. Current.Import names no phase,
    // yet the L2 flag is expected to be set.
    storeKey("StopTxnSampledData", "Power.Offered,Voltage");
    storeKey("MeterValuesSampledData", "Current.Import");
    readOcppConfigurations(1);
    EXPECT_EQ(configValues.stopTxnMeasurands[MEASURAND_POWER_OFFERED], 1);
    EXPECT_EQ(configValues.meterValuesMeasurands[MEASURAND_CURRENT_IMPORT_L2], 1);

    storeKey("StopTxnSampledData", "Voltage");
    storeKey("MeterValuesSampledData", "");
    readOcppConfigurations(1);
    // The position in the array is the measurand's index, with Voltage at 1. The first list loses
    // Power.Offered on the reload, and the empty second list clears every flag.
    unsigned char onlyVoltage[MEASURAND_COUNT] = {0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < MEASURAND_COUNT; i++) {
        EXPECT_EQ(configValues.stopTxnMeasurands[i], onlyVoltage[i]) << i;
        EXPECT_EQ(configValues.meterValuesMeasurands[i], 0) << i;
    }
}

TEST_F(ConfigLoader, AuthorizationKeyIsThePasswordAndNeverShown)
{
    storeKey("AuthorizationKey", "S3cretPassw0rd");
    // Starts after the key is stored, so the captured text is that of the load, the step that
    // handles the password.
    CapturedLog log;
    readOcppConfigurations(1);
    std::string text = log.text();
    EXPECT_EQ(configValues.ba_pass, "S3cretPassw0rd");
    EXPECT_EQ(text.find("S3cretPassw0rd"), std::string::npos);
    ConfigurationKeyReport report;
    // The report succeeds with 1 and marks the key as writable although its value is held back, so
    // a reader sees that the key exists but gets an empty text.
    ASSERT_EQ(reportConfigurationKey(static_cast<int>(ConfigKey::AuthorizationKey), report), 1);
    EXPECT_STREQ(report.name, "AuthorizationKey");
    EXPECT_FALSE(report.readonly);
    EXPECT_EQ(report.value, "");
}

TEST_F(ConfigLoader, ValuesAreCutToTheirCapacityBeforeTheCheck)
{
    // Of the 40 letters 31 are kept, and the same cut text must arrive in freeModeIdTag. The
    // interval is cut to 123456789012345, which is still a well-formed number, so it is its size
    // and not its form that brings back the default 60.
    storeKey("FreeModeRFID", std::string(40, 'A').c_str());
    storeKey("HeartbeatInterval", "1234567890123456"); // 16 digits, the text holds 15
    readOcppConfigurations(1);
    EXPECT_EQ(configText(ConfigKey::FreeModeRFID), std::string(31, 'A'));
    EXPECT_EQ(configValues.freeModeIdTag, std::string(31, 'A'));
    EXPECT_EQ(configText(ConfigKey::HeartbeatInterval), "60"); // 15 digits overflow the working copy
}

TEST_F(ConfigLoader, SupportedDisplayLanguagesIsTheFixedList)
{
    readOcppConfigurations(1);
    EXPECT_EQ(configText(ConfigKey::SupportedDisplayLanguages), "en/tr/fr/de/it/ro/es/fi/cz/da/he/hu/nl/no/pl/sk/sv/");
}

TEST_F(ConfigLoader, MissingDatabaseIsNeverCreated)
{
    // The removal must succeed, or the last check would prove nothing. Opening a database in a
    // mode that creates it would leave a new file behind and hide the missing configuration; each
    // call has to return 1 instead.
    ASSERT_EQ(remove(webconfig.c_str()), 0);
    EXPECT_EQ(readOcppConfigurations(1), 1);
    EXPECT_EQ(readOcppSettings(1), 1);
    EXPECT_EQ(updateOcppConfiguration("HeartbeatInterval", "60"), 1);
    EXPECT_FALSE(fileExists(webconfig));
}

// A key name is accepted only if it equals, case included, one that has an update statement.
// Result 1 means refused. The name carrying SQL is refused like any unknown name, and the queries
// after the loop would fail if the table had been dropped.
TEST_F(ConfigLoader, WriteBackOnlyForKeysWithAStatement)
{
    const struct {
        const char *key;
        int result;
    } cases[] = {
        {"HeartbeatInterval", 0},
        {"AuthorizationKey", 0},
        {"heartbeatinterval", 1}, // matched exactly
        {"NumberOfConnectors", 1},
        {"GetConfigurationMaxKeys", 1},
        {"HeartbeatInterval = 1; DROP TABLE ocppConfigurations; --", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(updateOcppConfiguration(c.key, "120"), c.result) << c.key;
    EXPECT_EQ(storedKey("HeartbeatInterval"), "120");
    // The cast to BLOB makes length() count bytes; on text it stops at the first zero byte and
    // would miss a stored terminator. "120" must therefore give exactly 3.
    EXPECT_EQ(queryText(webconfig, "SELECT length(CAST(HeartbeatInterval AS BLOB)) FROM ocppConfigurations"), "3");
    // Both kinds of quote have to come back unchanged; a value pasted into the SQL text would end
    // at the apostrophe.
    EXPECT_EQ(updateOcppConfiguration("FreeModeRFID", "it's \"quoted\""), 0);
    EXPECT_EQ(storedKey("FreeModeRFID"), "it's \"quoted\"");
}

TEST_F(ConfigLoader, OcppSettingsBuildTheUrlWhenEnabled)
{
    ocpp_enabled_flag = 1;
    ASSERT_EQ(readOcppSettings(1), 0);
    EXPECT_EQ(centralSystemEndpoint.ocppVersion, "1.6");
    EXPECT_EQ(centralSystemEndpoint.chargePointId, "CP1");
    EXPECT_EQ(configValues.connectionUrl, "ws://127.0.0.1:9000/ocpp/CP1");
    EXPECT_EQ(centralSystemEndpoint.host, "127.0.0.1");
    EXPECT_EQ(centralSystemEndpoint.port, 9000);
    EXPECT_EQ(centralSystemEndpoint.path, "/ocpp/CP1");
    ConfigurationKeyReport report;
    reportConfigurationKey(static_cast<int>(ConfigKey::ConnectionURL), report);
    EXPECT_EQ(report.value, "ws://127.0.0.1:9000/ocpp/CP1");

    // Without the reset the URL built above could remain and the check for an empty one would
    // fail. With the flag at 0 the settings are still read, only the URL is not built.
    resetConfigurationState();
    ocpp_enabled_flag = 0;
    ASSERT_EQ(readOcppSettings(1), 0);
    EXPECT_EQ(centralSystemEndpoint.chargePointId, "CP1");
    EXPECT_EQ(configValues.connectionUrl, "");
}

TEST_F(ConfigLoader, OcppSettingsAreWrittenWithoutATrailingZeroByte)
{
    EXPECT_EQ(updateOcppSettings("ocppVersion", "1.6"), 0);
    EXPECT_EQ(queryText(webconfig, "SELECT length(CAST(ocppVersion AS BLOB)) FROM ocppSettings"), "3");
    EXPECT_EQ(updateOcppSettings("chargePointId", "CP'2"), 0);
    EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings"), "CP'2");
    EXPECT_EQ(updateOcppSettings("mode", "x"), 1);
}

TEST_F(ConfigLoader, GeneralSettingsAndChargeStation)
{
    ASSERT_EQ(readGeneralSettings(1), 0);
    EXPECT_EQ(configText(ConfigKey::DisplayLanguage), "de");
    EXPECT_EQ(configText(ConfigKey::DisplayBacklightLevel), "mid");
    EXPECT_EQ(configText(ConfigKey::LedDimmingSunset), "21:00");

    // SetUp() makes only webconfig.db, so agent.db does not exist yet. The read has to fail with 1
    // and must not create the file.
    EXPECT_EQ(readChargeStation(1), 1) << "agent.db is missing";
    EXPECT_FALSE(fileExists(agent));
    const struct {
        const char *stored;
        const char *text;
    } cases[] = {{"'1'", "True"}, {"'0'", "False"}, {"NULL", "False"}};
    for (const auto &c : cases) {
        // Each case needs a new database. In the first round there is nothing to remove, which is
        // why the result is ignored. The stored values carry their own SQL quotes so that NULL can
        // be passed as well.
        remove(agent.c_str());
        createAgentDb("0", c.stored);
        ASSERT_EQ(readChargeStation(1), 0);
        EXPECT_EQ(configText(ConfigKey::UnbalancedLoadDetection), c.text) << c.stored;
    }
}

TEST(ConfigKeyTable, SixtyKeysInAnswerOrder)
{
    // Pins the table's layout, since the index of a row is also the number by which a key is
    // reported and the value of its ConfigKey. Inserting or moving a row shifts all rows after it.
    ASSERT_EQ(configurationKeyCount, 60);
    EXPECT_STREQ(configurationKeyTable[0].name, "AllowOfflineTxForUnknownId");
    EXPECT_STREQ(configurationKeyTable[13].name, "ConnectionURL");
    EXPECT_STREQ(configurationKeyTable[32].name, "NumberOfConnectors");
    EXPECT_STREQ(configurationKeyTable[59].name, "LedDimmingSunset");
    std::set<std::string> names;
    int columns = 0, statements = 0;
    for (int i = 0; i < configurationKeyCount; i++) {
        names.insert(configurationKeyTable[i].name);
        columns += configurationKeyTable[i].inOcppConfigurations;
        statements += configurationKeyTable[i].updateSql != nullptr;
    }
    // The set drops duplicates, so 60 names in it mean that no key is listed twice. Of the 60, 49
    // are marked as columns of ocppConfigurations and 38 have an update statement.
    EXPECT_EQ(names.size(), 60u);
    EXPECT_EQ(columns, 49);
    EXPECT_EQ(statements, 38);
    for (const char *unoffered :
         {"TemporarySwitchoverTime", "RoundRobinTimeIntervalForOfflineCase", "RoundRobinChargingCurrentForOfflineCase"})
        EXPECT_EQ(names.count(unoffered), 0u);
    EXPECT_FALSE(configKeyEntry(ConfigKey::MeterValuesAlignedDataMaxLength).readonly);
    EXPECT_FALSE(configKeyEntry(ConfigKey::ConnectorPhaseRotationMaxLength).readonly);
    EXPECT_TRUE(configKeyEntry(ConfigKey::StopTxnSampledDataMaxLength).readonly);
    ConfigurationKeyReport report;
    // The valid indexes are 0 to 59; 60 is the first one past the end and must give 0 instead of
    // reading beyond the table.
    EXPECT_EQ(reportConfigurationKey(60, report), 0);

    resetConfigurationState(); // before the first load every key is reported empty
    for (int i = 0; i < configurationKeyCount; i++) {
        ASSERT_EQ(reportConfigurationKey(i, report), 1);
        EXPECT_STREQ(report.name, configurationKeyTable[i].name);
        EXPECT_EQ(report.value, "") << report.name;
    }
}

TEST(ConfigStore, OfflineAuthorizationAllowed)
{
    const int cases[][3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (const auto &c : cases) {
        // Sets the working copies directly, without any text or database, because the answer is
        // expected to follow from these two numbers alone: it is their logical OR.
        configValues.working[static_cast<int>(ConfigKey::AllowOfflineTxForUnknownId)] = c[0];
        configValues.working[static_cast<int>(ConfigKey::LocalAuthorizeOffline)] = c[1];
        EXPECT_EQ(offlineAuthorizationAllowed(), c[2]);
    }
}
