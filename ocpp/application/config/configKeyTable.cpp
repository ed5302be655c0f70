/*
 * Holds the fixed description of each configuration key and answers lookups by key or by position.
 * A ConfigKey is the row number in the table and also the index of the key's text in
 * configValues.text, so enum, table and store share one order. The loader walks the rows to match
 * database columns, checks a text by the row's kind, falls back to the row's default and picks the
 * write-back statement from it. Each default must pass its own row's check, or the repaired text
 * would fail again at the next load. The table is constant; only the value texts need the store
 * lock.
 */
#include "config/configKeyTable.h"

#include "config/configStore.h"

// Texts and defaults as GetConfiguration reports them; the write-back
// statements are fixed texts so that no received key ever becomes SQL.
const ConfigurationKeyEntry configurationKeyTable[] = {
    {"AllowOfflineTxForUnknownId", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET AllowOfflineTxForUnknownId = ?;"},
    {"AuthorizationCacheEnabled", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET AuthorizationCacheEnabled = ?;"},
    {"AuthorizeRemoteTxRequests", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET AuthorizeRemoteTxRequests = ?;"},
    {"AuthorizationKey", false, 40, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET AuthorizationKey = ?;"},
    {"BlinkRepeat", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET BlinkRepeat = ?;"},
    {"BootNotificationAfterConnectionLoss", false, 15, true, CHECK_BOOL, "True", COPY_FLAG,
     "UPDATE ocppConfigurations SET BootNotificationAfterConnectionLoss = ?;"},
    {"ChargeProfileMaxStackLevel", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET ChargeProfileMaxStackLevel = ?;"},
    {"ChargingScheduleAllowedChargingRateUnit", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET ChargingScheduleAllowedChargingRateUnit = ?;"},
    {"ChargingScheduleMaxPeriods", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET ChargingScheduleMaxPeriods = ?;"},
    {"ClockAlignedDataInterval", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET ClockAlignedDataInterval = ?;"},
    {"ConnectionTimeOut", false, 15, true, CHECK_INT, "30", COPY_NUMBER,
     "UPDATE ocppConfigurations SET ConnectionTimeOut = ?;"},
    {"ConnectorPhaseRotation", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET ConnectorPhaseRotation = ?;"},
    {"ConnectorPhaseRotationMaxLength", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET ConnectorPhaseRotationMaxLength = ?;"},
    {"ConnectionURL", false, 1023, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"DisplayLanguage", false, 31, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"SupportedDisplayLanguages", true, 2047, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"ConnectorSwitch3to1PhaseSupported", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET ConnectorSwitch3to1PhaseSupported = ?;"},
    {"GetConfigurationMaxKeys", true, 15, true, CHECK_INT, nullptr, COPY_NONE,
     nullptr},
    {"HeartbeatInterval", false, 15, true, CHECK_INT, "60", COPY_NUMBER,
     "UPDATE ocppConfigurations SET HeartbeatInterval = ?;"},
    {"LightIntensity", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET LightIntensity = ?;"},
    {"LocalAuthListEnabled", false, 15, true, CHECK_NONE, nullptr, COPY_FLAG,
     "UPDATE ocppConfigurations SET LocalAuthListEnabled = ?;"},
    {"LocalAuthListMaxLength", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"LocalAuthorizeOffline", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET LocalAuthorizeOffline = ?;"},
    {"LocalPreAuthorize", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET LocalPreAuthorize = ?;"},
    {"MaxChargingProfilesInstalled", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET MaxChargingProfilesInstalled = ?;"},
    {"MaxEnergyOnInvalidId", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET MaxEnergyOnInvalidId = ?;"},
    {"MeterValuesAlignedData", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET MeterValuesAlignedData = ?;"},
    {"MeterValuesAlignedDataMaxLength", false, 15, true, CHECK_INT, nullptr, COPY_NONE,
     nullptr},
    {"MeterValuesSampledData", false, 255, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET MeterValuesSampledData = ?;"},
    {"MeterValuesSampledDataMaxLength", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"MeterValueSampleInterval", false, 15, true, CHECK_INT, "60", COPY_NUMBER,
     "UPDATE ocppConfigurations SET MeterValueSampleInterval = ?;"},
    {"MinimumStatusDuration", false, 15, true, CHECK_INT, "60", COPY_NUMBER,
     "UPDATE ocppConfigurations SET MinimumStatusDuration = ?;"},
    {"NumberOfConnectors", true, 15, true, CHECK_INT, "1", COPY_NUMBER,
     nullptr},
    {"ReserveConnectorZeroSupported", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"ResetRetries", false, 15, true, CHECK_INT, "3", COPY_NUMBER,
     "UPDATE ocppConfigurations SET ResetRetries = ?;"},
    {"SendLocalListMaxLength", true, 15, true, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"StopTransactionOnEVSideDisconnect", false, 15, true, CHECK_BOOL, "TRUE", COPY_FLAG,
     "UPDATE ocppConfigurations SET StopTransactionOnEVSideDisconnect = ?;"},
    {"StopTransactionOnInvalidId", false, 15, true, CHECK_BOOL, "TRUE", COPY_FLAG,
     "UPDATE ocppConfigurations SET StopTransactionOnInvalidId = ?;"},
    {"StopTxnAlignedData", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET StopTxnAlignedData = ?;"},
    {"StopTxnAlignedDataMaxLength", true, 15, true, CHECK_INT, nullptr, COPY_NONE,
     nullptr},
    {"StopTxnSampledData", false, 255, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET StopTxnSampledData = ?;"},
    {"StopTxnSampledDataMaxLength", true, 15, true, CHECK_INT, nullptr, COPY_NONE,
     nullptr},
    {"SupportedFeatureProfiles", true, 255, true, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"SupportedFeatureProfilesMaxLength", true, 15, true, CHECK_INT, nullptr, COPY_NONE,
     nullptr},
    {"TransactionMessageAttempts", false, 15, true, CHECK_INT, "3", COPY_NUMBER,
     "UPDATE ocppConfigurations SET TransactionMessageAttempts = ?;"},
    {"TransactionMessageRetryInterval", false, 15, true, CHECK_INT, "30", COPY_NUMBER,
     "UPDATE ocppConfigurations SET TransactionMessageRetryInterval = ?;"},
    {"UnlockConnectorOnEVSideDisconnect", false, 15, true, CHECK_BOOL, "TRUE", COPY_FLAG,
     "UPDATE ocppConfigurations SET UnlockConnectorOnEVSideDisconnect = ?;"},
    {"WebSocketPingInterval", false, 15, true, CHECK_INT, "0", COPY_NUMBER,
     "UPDATE ocppConfigurations SET WebSocketPingInterval = ?;"},
    {"FreeModeActive", false, 15, true, CHECK_NONE, nullptr, COPY_FLAG,
     "UPDATE ocppConfigurations SET FreeModeActive = ?;"},
    {"FreeModeRFID", false, 31, true, CHECK_NONE, nullptr, COPY_NONE,
     "UPDATE ocppConfigurations SET FreeModeRFID = ?;"},
    {"ContinueChargingAfterPowerLoss", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET ContinueChargingAfterPowerLoss = ?;"},
    {"SendTotalPowerValue", false, 15, true, CHECK_BOOL, "FALSE", COPY_FLAG,
     "UPDATE ocppConfigurations SET SendTotalPowerValue = ?;"},
    {"LockableCable", false, 15, false, CHECK_NONE, nullptr, COPY_NONE, // flag: ConnectorState.lockableCableValue
     nullptr},
    {"UnbalancedLoadDetection", false, 15, false, CHECK_NONE, nullptr, COPY_FLAG,
     nullptr},
    {"DisplayBacklightLevel", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"DisplayBacklightSunrise", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"DisplayBacklightSunset", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"LedDimmingLevel", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"LedDimmingSunrise", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
    {"LedDimmingSunset", false, 15, false, CHECK_NONE, nullptr, COPY_NONE,
     nullptr},
};

// The header declares the array without a size, so the count can only be worked out here, where
// the rows are visible. Other files loop up to this value. The header's extern declaration is also
// what makes this constant visible to them, since a const at file level is otherwise private to
// its file.
const int configurationKeyCount = sizeof(configurationKeyTable) / sizeof(configurationKeyTable[0]);
// Catches a key added to the enum without a row, or a row without a key: with 60 rows, Count must
// be 60. It compares numbers only, so two rows in the wrong order would still compile, and each of
// the two keys would then get the other's check, default and statement. Insert a new key at the
// same place in both lists.
static_assert(sizeof(configurationKeyTable) / sizeof(configurationKeyTable[0]) == static_cast<size_t>(ConfigKey::Count),
              "one entry per configuration key");

// The index is not checked: key must be a real key, and ConfigKey::Count would lie one past the
// last row. The reference points into the constant table and stays valid for the whole run.
// Callers may therefore keep it, and may compute the key back from its address as loadConfigColumn
// does.
const ConfigurationKeyEntry &configKeyEntry(ConfigKey key)
{
    return configurationKeyTable[static_cast<int>(key)];
}

// Positions follow the enum, so a caller can list the keys by counting up from 0 until the result
// is 0. With 60 rows, 59 is the last index that gives a report and 60 ends the loop. Each call
// locks the store for itself, so values may change between two calls unless the caller already
// holds the lock.
int reportConfigurationKey(int index, ConfigurationKeyReport &report)
{
    // Tested before anything is written, so report keeps its former content when the index is
    // refused.
    if (index < 0 || index >= configurationKeyCount)
        return 0;
    const ConfigurationKeyEntry &entry = configurationKeyTable[index];
    // The cast is valid only after the range test and only while rows and enum share one order;
    // index 3 becomes AuthorizationKey and index 13 ConnectionURL.
    ConfigKey key = static_cast<ConfigKey>(index);
    // Only the pointer is handed over; it leads to a constant text in the table, so the caller
    // must not free it.
    report.name = entry.name;
    report.readonly = entry.readonly;
    // Name and readonly flag come from constant data and need no lock, but the value can be
    // changed by another thread. It is copied into the report's own string while the lock is held,
    // so the caller can use the report after the lock is gone.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    // Two keys do not report their stored text. ConnectionURL takes the separate connectionUrl
    // field, and AuthorizationKey clears the string, which matters when a caller reuses one
    // report: otherwise the value of the previous key, BootNotificationAfterConnectionLoss or any
    // other, would appear under this name. A further key whose text must not be shown needs its
    // own branch here.
    if (key == ConfigKey::ConnectionURL)
        report.value = configValues.connectionUrl;
    else if (key == ConfigKey::AuthorizationKey)
        report.value.clear();
    else
        report.value = configValues.text[index];
    return 1;
}
