/*
 * Fills the configuration store from one row each of three database tables and writes single
 * values back. Columns are found by name: for ocppConfigurations through the key table, for the
 * other two through names given here. A text goes into the store first, then through its check,
 * then into the working copy. Texts that fail are replaced by their default, and those defaults
 * are written back once the read has ended. Each reader holds the recursive store lock throughout,
 * so other threads that take the lock do not see a half-loaded row.
 */
#include "config/configLoader.h"

#include <cstring>
#include <vector>

#include "bus/busOutbound.h"
#include "config/configChecks.h"
#include "config/configStore.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "config/settingsReader.h"
#include "station/stationPaths.h"

// Selecting all columns and matching them by name keeps the readers independent of column order,
// and a column with an unknown name is passed over.
static const char *const ocppConfigurationsSql = "SELECT * FROM ocppConfigurations WHERE rowid = ?";
static const char *const generalSettingsSql = "SELECT * FROM generalSettings WHERE rowid = ?";
static const char *const chargeStationSql = "SELECT * FROM chargeStation WHERE rowid = ?";

// Rows not marked as columns of this table are left out, so a column called ConnectionURL would be
// ignored. The comparison respects letter case.
static const ConfigurationKeyEntry *ocppConfigurationsColumn(const char *name)
{
    for (int i = 0; i < configurationKeyCount; i++)
        if (configurationKeyTable[i].inOcppConfigurations && strcmp(configurationKeyTable[i].name, name) == 0)
            return &configurationKeyTable[i];
    return nullptr;
}

// Call it after the working copy is set, because the HeartbeatInterval and WebSocketPingInterval
// cases print the number from there and not the text.
static void logCheckedKey(ConfigKey key, const std::string &text)
{
    switch (key) {
    case ConfigKey::AllowOfflineTxForUnknownId:
    case ConfigKey::AuthorizationCacheEnabled:
    case ConfigKey::ContinueChargingAfterPowerLoss:
    case ConfigKey::SendTotalPowerValue:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetConfigValues.%s : %s..........................................\n",
                    configKeyEntry(key).name, text.c_str());
        break;
    case ConfigKey::ConnectionTimeOut:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "ConnectionTimeOut : %s.........................\n", text.c_str());
        break;
    case ConfigKey::HeartbeatInterval:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetConfigValues.HeartBeatInterval = %s \n", text.c_str());
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "set heartbeat \n");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "HeartbeatInterval = %ld \n",
                    static_cast<long>(configWorkingCopy(key)));
        break;
    case ConfigKey::WebSocketPingInterval:
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "websocket ping set to: %d\n", configWorkingCopy(key));
        break;
    default:
        break;
    }
}

// Applies one stored column. A checked value that fails gets its default in
// the store; its write-back is collected in repairs, because webconfig.db
// cannot be written while this reader's statement is still stepping.
static void loadConfigColumn(const ConfigurationKeyEntry &entry, sqlite3_stmt *statement, int column,
                             std::vector<ConfigKey> &repairs)
{
    // The row number is the key, so entry must refer to the table itself; a copied entry would
    // give a meaningless difference. The BlinkRepeat row gives 4.
    ConfigKey key = static_cast<ConfigKey>(&entry - configurationKeyTable);
    std::string value = columnText(statement, column);
    setConfigText(key, value);
    // Read back so that the check and the copies below work on the text the store holds, not on
    // the raw column.
    value = configText(key);

    if (entry.loadCheck == CHECK_NONE) {
        // This branch has to stay ahead of logColumn, which would otherwise be given the
        // password's column.
        if (key == ConfigKey::AuthorizationKey) {
            configValues.ba_pass = value.substr(0, baPassCapacity); // the password itself; never logged
            return;
        }
        logColumn(statement, column);
        if (key == ConfigKey::MeterValuesSampledData || key == ConfigKey::StopTxnSampledData) {
            int set = key == ConfigKey::MeterValuesSampledData ? METER_VALUES_SET : STOP_TXN_SET;
            // parseMeasurandList only sets flags. Without the clearing, going from
            // "Voltage,Power.Offered" to "Voltage" would leave Power.Offered selected.
            clearMeasurandSet(set);
            parseMeasurandList(value, set);
        } else if (key == ConfigKey::FreeModeRFID) {
            configValues.freeModeIdTag = value.substr(0, freeModeIdTagCapacity);
        }
        // Keys without a load check can still have a working copy, as LocalAuthListEnabled and
        // FreeModeActive do.
        setWorkingCopyFromText(key);
        return;
    }

    if (validateConfigValue(value, entry.loadCheck)) {
        setWorkingCopyFromText(key);
    } else {
        // A HeartbeatInterval of "abc" becomes "60" in the store and in the working copy, and is
        // queued for write-back. NumberOfConnectors has a default but no statement, so it is
        // corrected in memory only. StopTxnAlignedDataMaxLength has no default and keeps its text.
        if (entry.loadDefault) {
            setConfigText(key, entry.loadDefault);
            setWorkingCopyFromText(key);
            if (entry.updateSql)
                repairs.push_back(key);
        }
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "UNKOWN %s value!! Returning to default \n", entry.name);
    }
    // Asks the store again, because value still holds the refused text after a repair.
    logCheckedKey(key, configText(key));
}

int readOcppConfigurations(int rowId)
{
    offlineQueueState.replayIdle = 1;
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    // This list is not read from the table row, so it is set here; the language check in
    // validateConfigValue compares against it.
    setConfigText(ConfigKey::SupportedDisplayLanguages, supportedDisplayLanguages);

    std::vector<ConfigKey> repairs;
    int result = readSettingsRow(webconfigPath(), DB_READ_WRITE, ocppConfigurationsSql, rowId,
                                 "Cannot open webconfig1 database: %s\n", "Failed to select data13\n",
                                 [&](sqlite3_stmt *statement) {
                                     int columns = sqlite3_column_count(statement);
                                     for (int i = 0; i < columns; i++) {
                                         const ConfigurationKeyEntry *entry =
                                             ocppConfigurationsColumn(columnName(statement, i));
                                         // Columns that match no key give nullptr and are skipped.
                                         if (entry)
                                             loadConfigColumn(*entry, statement, i, repairs);
                                     }
                                 });

    setConfigText(ConfigKey::SupportedDisplayLanguages, supportedDisplayLanguages);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetConfigValues.SupportedDisplayLanguages: %s \n", supportedDisplayLanguages);

    // By now readSettingsRow has returned, so the writes no longer meet its open statement. Their
    // results are not looked at: if one fails, the default still applies in memory and the next
    // load finds the bad text and tries again.
    for (ConfigKey key : repairs)
        updateOcppConfiguration(configKeyEntry(key).name, configText(key));
    // The bus message goes out only after a read that returned 0, and after the repairs.
    if (result == 0)
        uart_message(BUS_OCPP_OFFLINE, offlineAuthorizationAllowed());
    return result;
}

// Writes to the database only; the store and the working copy are the caller's task, and so is
// checking the value. The key merely selects one of the fixed statements, and the value is passed
// on separately.
int updateOcppConfiguration(const std::string &key, const std::string &value)
{
    const ConfigurationKeyEntry *entry = nullptr;
    for (int i = 0; i < configurationKeyCount && !entry; i++)
        if (configurationKeyTable[i].updateSql && key == configurationKeyTable[i].name)
            entry = &configurationKeyTable[i];
    // A key that is unknown, written in other letter case or without a statement, such as
    // SupportedFeatureProfiles, returns 1 before any database is opened.
    if (!entry)
        return 1;
    if (key == "MeterValuesSampledData")
        printf("meter value = %s \n", value.c_str());
    return writeSettingsValue(webconfigPath(), entry->updateSql, value, "Cannot open webconfig2 database: %s\n",
                              "Failed to select data14\n");
}

int readGeneralSettings(int rowId)
{
    // Being static, the list can be used in the lambda below without a capture. A nullptr
    // logFormat means that the stored text is not logged a second time.
    static const struct {
        const char *column;
        ConfigKey key;
        const char *logFormat;
    } columns[] = {
        {"displayLanguage", ConfigKey::DisplayLanguage, nullptr},
        {"backlightDimmingLvl", ConfigKey::DisplayBacklightLevel, "GetConfigValues.DisplayBacklight: %s\n"},
        {"backlightDimmingSunrise", ConfigKey::DisplayBacklightSunrise, "GetConfigValues.DisplayBacklightSunrise: %s\n"},
        {"backlightDimmingSunset", ConfigKey::DisplayBacklightSunset, "GetConfigValues.DisplayBacklightSunset: %s\n"},
        {"ledDimmingLevel", ConfigKey::LedDimmingLevel, "GetConfigValues.LedDimming: %s\n"},
        {"ledDimmingSunrise", ConfigKey::LedDimmingSunrise, "GetConfigValues.LedDimmingSunrise: %s\n"},
        {"ledDimmingSunset", ConfigKey::LedDimmingSunset, "GetConfigValues.LedDimmingSunset: %s\n"},
    };
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return readSettingsRow(webconfigPath(), DB_READ_WRITE, generalSettingsSql, rowId,
                           "Cannot open webconfig database for Display Language: %s\n", "Failed to select data15\n",
                           [](sqlite3_stmt *statement) {
                               int count = sqlite3_column_count(statement);
                               for (int i = 0; i < count; i++) {
                                   logColumn(statement, i);
                                   for (const auto &column : columns) {
                                       if (strcmp(columnName(statement, i), column.column) != 0)
                                           continue;
                                       // These texts are taken without a check or a default; a
                                       // column absent from the row leaves its key as it was.
                                       setConfigText(column.key, columnText(statement, i));
                                       if (column.logFormat)
                                           logStandard(LOG_COLOUR_INFO, LOG_INFO, column.logFormat,
                                                       configText(column.key).c_str());
                                   }
                               }
                           });
}

int readChargeStation(int rowId)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return readSettingsRow(holmakPath("agent.db"), DB_READ_ONLY, chargeStationSql, rowId,
                           "Cannot open agent database for UnbalancedLoadDetection: %s\n", "Failed to select data15\n",
                           [](sqlite3_stmt *statement) {
                               int count = sqlite3_column_count(statement);
                               for (int i = 0; i < count; i++) {
                                   logColumn(statement, i);
                                   // Only the exact text "1" becomes True; "0", "true" or an empty
                                   // text becomes False. Without this column the key keeps its
                                   // former text.
                                   if (strcmp(columnName(statement, i), "unbalancedLoadDetection") == 0)
                                       setConfigText(ConfigKey::UnbalancedLoadDetection,
                                                     columnText(statement, i) == "1" ? "True" : "False");
                               }
                           });
}
