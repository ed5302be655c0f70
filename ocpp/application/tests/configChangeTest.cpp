/*
 * Sends configuration changes into applicationChangeBUFFER and checks the places where one can
 * land: the answer to the central system, the text in the config store, the working values,
 * webconfig.db, the frames to the agent and the connection URL file. The fixture's change() asks
 * for an answer, makes the call and returns the status that was sent, while stored() reads a
 * database column back. Table rows run in order on one station, so an accepted value stays in
 * force for later rows. Further tests cover silent changes, a database that is out of reach, the
 * log, and the commit of a new URL.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/centralSystemEndpoint.h"
#include "config/configChange.h"
#include "config/configLoader.h"
#include "config/ocppSettings.h"
#include "config/configStore.h"
#include "dispatchStation.h"
#include "records/records.h"
#include "link/senderRingBuffer.h"
#include "station/stationPaths.h"
#include "testStation.h"
#include "testSupport.h"

namespace {

// changeAnswerWanted decides whether a change is answered, and an answered change sets it back to
// 0. It therefore has to be set to 1 again before every call that expects an answer.
class ConfigChange : public DispatchStation {
protected:
    // A ChangeConfiguration from the central system: the status it gets.
    std::string change(const std::string &key, const std::string &value)
    {
        // Drops frames left from earlier steps, so that the one counted below belongs to this
        // change.
        takeQueuedFrames();
        configValues.changeAnswerWanted = 1;
        ConfigChangeStatus status = applicationChangeBUFFER(key, value, "change-1");
        EXPECT_EQ(configValues.changeAnswerWanted, 0);
        std::vector<std::string> frames = takeQueuedFrames();
        EXPECT_EQ(frames.size(), 1u) << key;
        // EXPECT does not end the function, and ASSERT cannot be used in one that returns a value.
        // This guard keeps frames[0] and the parser from running on a missing frame; the text
        // returned matches no real status.
        if (frames.size() != 1)
            return "<no answer>";
        nlohmann::json answer = nlohmann::json::parse(frames[0]);
        EXPECT_EQ(answer[0], 3);
        EXPECT_EQ(answer[1], "change-1");
        // The status in the frame has to agree with the one returned to the caller, so the text
        // handed back stands for both.
        EXPECT_EQ(answer[2]["status"], configChangeStatusText(status));
        return answer[2]["status"];
    }
    // The settings are columns of a single row. The column name is pasted into the statement
    // because SQL cannot bind a name as a parameter; it comes from the literals in this file.
    std::string stored(const std::string &column)
    {
        return queryText(webconfig, "SELECT " + column + " FROM ocppConfigurations WHERE rowid = 1");
    }
};

struct ChangeCase {
    std::string key;
    std::string value;
    const char *status;
    ConfigKey storeKey;    // the text to look at afterwards
    const char *text;      // nullptr: as before the change
    const char *column;    // webconfig.db column to look at, nullptr: none
    const char *saved;     // its value afterwards, nullptr: as before
};

// ConfigKey::Count marks a row without a store text to look at. The loop tests for it before it
// calls configText, so it is never used for a lookup.
const ConfigKey none = ConfigKey::Count;

}  // namespace

// The rows build on each other. 86501 is refused while 86500 from the first row stays in the store
// and the database, and "heartbeatinterval" then replaces it with 120, the value the working copy
// must hold at the end.
TEST_F(ConfigChange, EachKeyIsCheckedStoredAndWrittenBack)
{
    // 40 hex digits make a password of 20 bytes, the longest one accepted here. The row that
    // appends "aa" has 42 digits and is refused.
    const std::string hex40(40, 'a');
    // Limits are tested as pairs on both sides of the edge: 86500 and 86501 seconds, 600 and 601,
    // 22 and 23, and a tag of 31 and of 32 characters. Only the first of each pair is accepted.
    const ChangeCase cases[] = {
        {"HeartbeatInterval", "86500", "Accepted", ConfigKey::HeartbeatInterval, "86500", "HeartbeatInterval", "86500"},
        {"HeartbeatInterval", "86501", "Rejected", ConfigKey::HeartbeatInterval, nullptr, "HeartbeatInterval", nullptr},
        {"HeartbeatInterval", "", "Rejected", ConfigKey::HeartbeatInterval, nullptr, "HeartbeatInterval", nullptr},
        {"HeartbeatInterval", "-5", "Rejected", ConfigKey::HeartbeatInterval, nullptr, "HeartbeatInterval", nullptr},
        // Another letter case is the same key, kept in the database too.
        {"heartbeatinterval", "120", "Accepted", ConfigKey::HeartbeatInterval, "120", "HeartbeatInterval", "120"},
        {"MyHeartbeatIntervalX", "120", "NotSupported", ConfigKey::HeartbeatInterval, nullptr, "HeartbeatInterval", nullptr},
        {"WebSocketPingInterval", "600", "Accepted", ConfigKey::WebSocketPingInterval, "600", "WebSocketPingInterval", "600"},
        {"WebSocketPingInterval", "601", "Rejected", ConfigKey::WebSocketPingInterval, nullptr, "WebSocketPingInterval", nullptr},
        {"MaxEnergyOnInvalidId", "22", "Accepted", ConfigKey::MaxEnergyOnInvalidId, "22", "MaxEnergyOnInvalidId", "22"},
        {"MaxEnergyOnInvalidId", "23", "Rejected", ConfigKey::MaxEnergyOnInvalidId, nullptr, nullptr, nullptr},
        {"TransactionMessageRetryInterval", "121", "Rejected", ConfigKey::TransactionMessageRetryInterval, nullptr, nullptr, nullptr},
        {"StopTxnAlignedData", "99999999999", "Rejected", ConfigKey::StopTxnAlignedData, nullptr, "StopTxnAlignedData", nullptr},
        {"ConnectorPhaseRotationMaxLength", "3", "Accepted", ConfigKey::ConnectorPhaseRotationMaxLength, "3",
         "ConnectorPhaseRotationMaxLength", "3"},
        {"ConnectorPhaseRotationMaxLength", "4", "Accepted", ConfigKey::ConnectorPhaseRotation, nullptr,
         "ConnectorPhaseRotation", nullptr},
        {"AllowOfflineTxForUnknownId", "maybe", "Rejected", ConfigKey::AllowOfflineTxForUnknownId, nullptr, nullptr, nullptr},
        {"AllowOfflineTxForUnknownId", "true", "Accepted", ConfigKey::AllowOfflineTxForUnknownId, "true",
         "AllowOfflineTxForUnknownId", "true"},
        {"MeterValuesSampledData", "", "Rejected", ConfigKey::MeterValuesSampledData, nullptr, nullptr, nullptr},
        {"MeterValuesSampledData", "Voltage,Power.Offered", "Accepted", ConfigKey::MeterValuesSampledData,
         "Voltage,Power.Offered", "MeterValuesSampledData", "Voltage,Power.Offered"},
        {"FreeModeRFID", std::string(31, 'F'), "Accepted", ConfigKey::FreeModeRFID, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "FreeModeRFID", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {"FreeModeRFID", std::string(32, 'G'), "Rejected", none, nullptr, nullptr, nullptr},
        {"FreeModeRFID", "", "Rejected", none, nullptr, nullptr, nullptr},
        // Read-only keys, whatever the value.
        {"SupportedDisplayLanguages", "en", "Rejected", ConfigKey::SupportedDisplayLanguages, nullptr, nullptr, nullptr},
        {"MeterValuesAlignedDataMaxLength", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"MeterValuesSampledDataMaxLength", "Voltage", "Rejected", ConfigKey::MeterValuesSampledData, nullptr,
         "MeterValuesSampledData", nullptr},
        {"StopTxnAlignedDataMaxLength", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"StopTxnSampledDataMaxLength", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"SupportedFeatureProfilesMaxLength", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"SupportedFeatureProfiles", "TRUE", "Rejected", ConfigKey::SupportedFeatureProfiles, nullptr, nullptr, nullptr},
        {"GetConfigurationMaxKeys", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"ConnectorSwitch3to1PhaseSupported", "true", "Rejected", none, nullptr, nullptr, nullptr},
        {"ReserveConnectorZeroSupported", "true", "Rejected", none, nullptr, nullptr, nullptr},
        {"SendLocalListMaxLength", "5", "Rejected", none, nullptr, nullptr, nullptr},
        {"NumberOfConnectors", "2", "Rejected", ConfigKey::NumberOfConnectors, "1", nullptr, nullptr},
        {"DisplayLanguage", "de", "Accepted", ConfigKey::DisplayLanguage, "de", nullptr, nullptr},
        {"DisplayLanguage", "xx", "Rejected", ConfigKey::DisplayLanguage, nullptr, nullptr, nullptr},
        {"DisplayBacklightSunrise", "07:30", "Accepted", ConfigKey::DisplayBacklightSunrise, "07:30", nullptr, nullptr},
        {"DisplayBacklightSunrise", "24:00", "Rejected", ConfigKey::DisplayBacklightSunrise, nullptr, nullptr, nullptr},
        {"LedDimmingLevel", "timeBased", "Accepted", ConfigKey::LedDimmingLevel, "timeBased", nullptr, nullptr},
        {"LedDimmingLevel", "medium", "Rejected", ConfigKey::LedDimmingLevel, nullptr, nullptr, nullptr},
        {"UnbalancedLoadDetection", "True", "Accepted", ConfigKey::UnbalancedLoadDetection, "True", nullptr, nullptr},
        // Reported read-only, so never changed.
        {"ChargeProfileMaxStackLevel", "8", "Rejected", ConfigKey::ChargeProfileMaxStackLevel, nullptr,
         "ChargeProfileMaxStackLevel", nullptr},
        {"ChargingScheduleAllowedChargingRateUnit", "W", "Rejected", ConfigKey::ChargingScheduleAllowedChargingRateUnit,
         nullptr, "ChargingScheduleAllowedChargingRateUnit", nullptr},
        {"ChargingScheduleMaxPeriods", "9", "Rejected", ConfigKey::ChargingScheduleMaxPeriods, nullptr,
         "ChargingScheduleMaxPeriods", nullptr},
        {"MaxChargingProfilesInstalled", "9", "Rejected", ConfigKey::MaxChargingProfilesInstalled, nullptr,
         "MaxChargingProfilesInstalled", nullptr},
        {"LocalAuthListMaxLength", "9", "Rejected", ConfigKey::LocalAuthListMaxLength, nullptr,
         "LocalAuthListMaxLength", nullptr},
        {"CpoName", "", "Rejected", none, nullptr, nullptr, nullptr},
        {"CpoName", std::string(100, 'c'), "Rejected", none, nullptr, nullptr, nullptr},
        {"CPONAME", "Holmak Energy", "Accepted", none, nullptr, nullptr, nullptr},
        {"ConnectionURL", "ws://127.0.0.1:9100/CP9", "RebootRequired", none, nullptr, nullptr, nullptr},
        {"ConnectionURL", std::string(501, 'u'), "Rejected", none, nullptr, nullptr, nullptr},
        {"SecurityProfile", "2", "NotSupported", none, nullptr, nullptr, nullptr},
        {"TemporarySwitchoverTime", "5", "NotSupported", none, nullptr, nullptr, nullptr},
        {"NoSuchKey", "5", "NotSupported", none, nullptr, nullptr, nullptr},
        {std::string(51, 'K'), "5", "NotSupported", none, nullptr, nullptr, nullptr},
        {"AuthorizationKey", "z123", "Rejected", ConfigKey::AuthorizationKey, nullptr, "AuthorizationKey", nullptr},
        {"AuthorizationKey", "abc", "Rejected", ConfigKey::AuthorizationKey, nullptr, nullptr, nullptr},
        {"AuthorizationKey", hex40 + "aa", "Rejected", ConfigKey::AuthorizationKey, nullptr, nullptr, nullptr},
        // A zero byte cannot be kept in the text column.
        {"AuthorizationKey", "4100", "Rejected", ConfigKey::AuthorizationKey, nullptr, "AuthorizationKey", nullptr},
        // The database keeps the password itself, as start-up reads it.
        {"AuthorizationKey", hex40, "RebootRequired", ConfigKey::AuthorizationKey,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "AuthorizationKey", "\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa"
         "\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa\xaa"},
    };
    for (const ChangeCase &c : cases) {
        // Text and column are read before the change, because a row with nullptr expects to find
        // exactly these values again. This way a refused row does not depend on what the rows
        // above it stored.
        std::string textBefore = c.storeKey == none ? "" : configText(c.storeKey);
        std::string savedBefore = c.column ? stored(c.column) : "";
        EXPECT_EQ(change(c.key, c.value), c.status) << c.key << " = " << c.value;
        if (c.storeKey != none) {
            // The store keeps the text as it was sent: "True" stays "True" here, while the working
            // copy checked after the loop is 1.
            EXPECT_EQ(configText(c.storeKey), c.text ? c.text : textBefore) << c.key << " = " << c.value;
        }
        if (c.column) {
            EXPECT_EQ(stored(c.column), c.saved ? c.saved : savedBefore) << c.key << " = " << c.value;
        }
    }
    // The working copies are what the rows leave behind: 120 from the lower-case key, 1 connector
    // because "2" was refused, and 1 for the text "True".
    EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), 120);
    EXPECT_EQ(configWorkingCopy(ConfigKey::NumberOfConnectors), 1);
    EXPECT_EQ(configWorkingCopy(ConfigKey::UnbalancedLoadDetection), 1);
    // The later rows with 32 characters and with an empty value were refused and must not have
    // touched the tag.
    EXPECT_EQ(configValues.freeModeIdTag, std::string(31, 'F'));
    EXPECT_EQ(configValues.cpoName, "Holmak Energy");
    // The password in use is the decoded form: each pair "aa" becomes one byte 0xAA, so 40 digits
    // give 20 bytes. The config store still holds the hex text.
    EXPECT_EQ(configValues.ba_pass, std::string(20, '\xaa'));
    // A new URL is written to its own file, so the table names no database column for it.
    EXPECT_NE(readFile(stationPaths().holmakDir + "/connectionURL.json").find("ws://127.0.0.1:9100/CP9"),
              std::string::npos);
}

// Compares the frame byte for byte, with its line breaks and indentation. change() parses the
// frame first and would not notice a difference there.
TEST_F(ConfigChange, AnswerFrameIsTheStatusOfTheRequest)
{
    configValues.changeAnswerWanted = 1;
    applicationChangeBUFFER("ResetRetries", "4", "a1b2");
    EXPECT_EQ(takeQueuedFrames(), std::vector<std::string>({"[3,\"a1b2\",{\n    \"status\": \"Accepted\"\n    }]"}));
}

// Each setting must cause exactly one frame to the agent. The value's form differs by key: a JSON
// true for AllowOfflineTxForUnknownId, the string "true" for FreeModeActive and the number 1 for
// LockableCable, so each row looks for its own piece of text.
TEST_F(ConfigChange, StationSettingsReachTheAgent)
{
    struct Case {
        const char *key;
        const char *value;
        const char *message;  // the frame to the agent carries this
    } cases[] = {
        {"AllowOfflineTxForUnknownId", "TRUE", "\"status\": true"},
        {"LocalAuthorizeOffline", "FALSE", "\"type\": \"ocppOffline\""},
        {"FreeModeActive", "true", "\"enabled\": \"true\""},
        {"FreeModeRFID", "04A1B2C3", "\"value\": \"04A1B2C3\""},
        {"DisplayLanguage", "fr", "\"displayLanguage\": \"fr\""},
        {"DisplayBacklightLevel", "low", "\"backlightDimmingLvl\": \"low\""},
        {"LedDimmingSunset", "22:15", "\"ledDimmingSunset\": \"22:15\""},
        {"LockableCable", "true", "\"lockableCable\": 1"},
        {"UnbalancedLoadDetection", "false", "\"unbalancedLoadDetection\": 0"},
    };
    for (const Case &c : cases) {
        // Discards earlier frames, since the count below must cover this change alone.
        takeRoutingFrames();
        EXPECT_EQ(change(c.key, c.value), "Accepted") << c.key;
        std::vector<std::string> frames = takeRoutingFrames();
        ASSERT_EQ(frames.size(), 1u) << c.key;
        EXPECT_NE(frames[0].find(c.message), std::string::npos) << c.key << ": " << frames[0];
    }
    EXPECT_EQ(configWorkingCopy(ConfigKey::FreeModeActive), 1);
    // Taken only after the last change() has returned, so that the calls above are free to lock it
    // themselves.
    std::lock_guard<std::mutex> guard(stateLock);
    EXPECT_EQ(connectorState.lockableCableValue, 1);
}

// The first list sets the flags for offered power and imported current, the second names only the
// voltage. A parser that just added flags would leave the old ones at 1, so the loop goes over the
// complete set.
TEST_F(ConfigChange, NewMeasurandListReplacesTheOldFlags)
{
    EXPECT_EQ(change("StopTxnSampledData", "Power.Offered,Current.Import"), "Accepted");
    EXPECT_EQ(change("StopTxnSampledData", "Voltage"), "Accepted");
    for (int i = 0; i < MEASURAND_COUNT; i++)
        EXPECT_EQ(configValues.stopTxnMeasurands[i], i == MEASURAND_VOLTAGE ? 1 : 0) << i;
}

// With no answer wanted the change still takes its full course: it is written to the database and
// sent to the agent, and only the frame to the central system is left out.
TEST_F(ConfigChange, SilentChangeIsAppliedWithoutAnAnswer)
{
    configValues.changeAnswerWanted = 0;
    EXPECT_EQ(applicationChangeBUFFER("AllowOfflineTxForUnknownId", "TRUE", "ignored"), CHANGE_ACCEPTED);
    EXPECT_TRUE(takeQueuedFrames().empty());
    // The column keeps the spelling that was sent, in capitals.
    EXPECT_EQ(stored("AllowOfflineTxForUnknownId"), "TRUE");
    EXPECT_EQ(takeRoutingFrames().size(), 1u);
}

// Covers an accepted and a refused password, since an error message could print the value just as
// well.
TEST_F(ConfigChange, PasswordIsNeverPrinted)
{
    // The run 0123456789 occurs twice, at the start and after 16 digits. Replacing the first two
    // digits with "zz" spoils only the first run, so the search below would still find the refused
    // value in the log.
    const std::string key = "0123456789abcdef0123456789ABCDEF01234567";
    CapturedLog log;
    EXPECT_EQ(change("AuthorizationKey", key), "RebootRequired");
    EXPECT_EQ(change("AuthorizationKey", "zz" + key.substr(2)), "Rejected");
    std::string text = log.text();
    EXPECT_EQ(text.find("0123456789"), std::string::npos) << text;
    // Shows that the refusal was logged and captured, so the search above did not simply pass on
    // an empty log.
    EXPECT_NE(text.find("AuthorizationKey must be hex encoded."), std::string::npos);
}

// A change that is to be answered must not be reported as accepted, nor be applied in memory, when
// it cannot be saved. A silent one has nobody to report to and is applied all the same.
TEST_F(ConfigChange, FailedWriteBackKeepsTheOldValue)
{
    std::string before = configText(ConfigKey::HeartbeatInterval);
    std::string password = configValues.ba_pass;
    // With the file moved away the write-back has no database to go to. Both values below are
    // otherwise acceptable: 300 is within the range, and 41424344 has whole byte pairs and no zero
    // byte.
    ASSERT_EQ(rename(webconfig.c_str(), (webconfig + ".away").c_str()), 0);
    EXPECT_EQ(change("HeartbeatInterval", "300"), "Rejected");
    EXPECT_EQ(change("AuthorizationKey", "41424344"), "Rejected");
    EXPECT_EQ(configText(ConfigKey::HeartbeatInterval), before);
    EXPECT_EQ(configValues.ba_pass, password);
    // A silent change still takes effect in memory.
    configValues.changeAnswerWanted = 0;
    // The request id may be null here, as there is no answer to carry it.
    EXPECT_EQ(applicationChangeBUFFER("HeartbeatInterval", "300", nullptr), CHANGE_ACCEPTED);
    EXPECT_EQ(configWorkingCopy(ConfigKey::HeartbeatInterval), 300);
    // Puts the database back under its own name, so that whatever runs after this step finds it
    // again.
    ASSERT_EQ(rename((webconfig + ".away").c_str(), webconfig.c_str()), 0);
}

// A URL needs the scheme ws or wss, a host, a port from 1 to 65535 if one is given, and a charge
// point id after the last slash. Every accepted one calls for a reboot.
TEST_F(ConfigChange, ConnectionUrlMustReachACentralSystem)
{
    const std::string file = stationPaths().holmakDir + "/connectionURL.json";
    // The password rule takes three things together: a ws URL, TLS in use now and a password set.
    // Rows that lack one of the three are accepted, such as ws with TLS in use but an empty
    // password.
    struct Case {
        const char *url;
        bool tlsInUse;
        const char *password;
        const char *status;
    } cases[] = {
        {"ws://127.0.0.1:9100/CP9", false, "", "RebootRequired"},
        {"wss://cs.example.com/ocpp/CP9", false, "", "RebootRequired"},
        {"ws://cs.example.com/CP9", true, "", "RebootRequired"},
        {"ws://[::1]:9100/CP9", false, "secret", "RebootRequired"},
        {"ws://127.0.0.1:0/CP9", false, "", "Rejected"},
        {"ws://127.0.0.1:65536/CP9", false, "", "Rejected"},
        {"http://127.0.0.1:9100/CP9", false, "", "Rejected"},
        {"127.0.0.1:9100/CP9", false, "", "Rejected"},
        {"ws://:9100/CP9", false, "", "Rejected"},
        {"ws://127.0.0.1:9100/", false, "", "Rejected"},
        {"ws://127.0.0.1:9100", false, "", "Rejected"},
        {"", false, "", "Rejected"},
        // The password would travel in clear.
        {"ws://cs.example.com/CP9", true, "secret", "Rejected"},
        {"wss://cs.example.com/CP9", true, "secret", "RebootRequired"},
    };
    for (const Case &c : cases) {
        // Each row starts without the file, so a URL found in it was written by this row. The
        // result is ignored because the file may not exist yet.
        unlink(file.c_str());
        // A flag of 2 counts as TLS in use for these rows, 0 as a plain link.
        centralSystemEndpoint.tlsFlag = c.tlsInUse ? 2 : 0;
        configValues.ba_pass = c.password;
        std::string hostBefore = centralSystemEndpoint.host;
        EXPECT_EQ(change("ConnectionURL", c.url), c.status) << c.url;
        // The quotes are part of the search, so the URL has to be the whole JSON string and not
        // just the beginning of a longer one.
        bool kept = readFile(file).find(std::string("\"") + c.url + "\"") != std::string::npos;
        EXPECT_EQ(kept, std::string(c.status) == "RebootRequired") << c.url;
        // The endpoint in use stays as it is even when the URL is accepted, which is why the
        // answer is RebootRequired.
        EXPECT_EQ(centralSystemEndpoint.host, hostBefore) << c.url;
    }
}

// Sets up an endpoint by hand as if its URL had come from the file. The commit must move the
// file's id into chargePointId, save it to ocppSettings and clear urlFromFile, so that the id no
// longer depends on the file.
TEST_F(ConfigChange, CommittedOverrideIsTheChargePointFromThenOn)
{
    centralSystemEndpoint.urlFromFile = 1;
    centralSystemEndpoint.chargePointId = "CP-OLD";
    centralSystemEndpoint.fileAddress = "ws://127.0.0.1:9100/ocpp/";
    centralSystemEndpoint.fileChargePointId = "CP-NEW";
    commitConnectionUrlOverride(true);
    EXPECT_EQ(centralSystemEndpoint.urlFromFile, 0);
    EXPECT_EQ(centralSystemEndpoint.chargePointId, "CP-NEW");
    EXPECT_EQ(queryText(webconfig, "SELECT chargePointId FROM ocppSettings WHERE rowid = 1").c_str(),
              std::string("CP-NEW"));
}
