#pragma once

#include <string>

#include "config/configChecks.h"

// The configuration keys in the order of the all-keys GetConfiguration answer.
enum class ConfigKey : int {
    AllowOfflineTxForUnknownId,
    AuthorizationCacheEnabled,
    AuthorizeRemoteTxRequests,
    AuthorizationKey,
    BlinkRepeat,
    BootNotificationAfterConnectionLoss,
    ChargeProfileMaxStackLevel,
    ChargingScheduleAllowedChargingRateUnit,
    ChargingScheduleMaxPeriods,
    ClockAlignedDataInterval,
    ConnectionTimeOut,
    ConnectorPhaseRotation,
    ConnectorPhaseRotationMaxLength,
    ConnectionURL,
    DisplayLanguage,
    SupportedDisplayLanguages,
    ConnectorSwitch3to1PhaseSupported,
    GetConfigurationMaxKeys,
    HeartbeatInterval,
    LightIntensity,
    LocalAuthListEnabled,
    LocalAuthListMaxLength,
    LocalAuthorizeOffline,
    LocalPreAuthorize,
    MaxChargingProfilesInstalled,
    MaxEnergyOnInvalidId,
    MeterValuesAlignedData,
    MeterValuesAlignedDataMaxLength,
    MeterValuesSampledData,
    MeterValuesSampledDataMaxLength,
    MeterValueSampleInterval,
    MinimumStatusDuration,
    NumberOfConnectors,
    ReserveConnectorZeroSupported,
    ResetRetries,
    SendLocalListMaxLength,
    StopTransactionOnEVSideDisconnect,
    StopTransactionOnInvalidId,
    StopTxnAlignedData,
    StopTxnAlignedDataMaxLength,
    StopTxnSampledData,
    StopTxnSampledDataMaxLength,
    SupportedFeatureProfiles,
    SupportedFeatureProfilesMaxLength,
    TransactionMessageAttempts,
    TransactionMessageRetryInterval,
    UnlockConnectorOnEVSideDisconnect,
    WebSocketPingInterval,
    FreeModeActive,
    FreeModeRFID,
    ContinueChargingAfterPowerLoss,
    SendTotalPowerValue,
    LockableCable,
    UnbalancedLoadDetection,
    DisplayBacklightLevel,
    DisplayBacklightSunrise,
    DisplayBacklightSunset,
    LedDimmingLevel,
    LedDimmingSunrise,
    LedDimmingSunset,
    Count
};

enum WorkingCopyKind {
    COPY_NONE,   // only reported and persisted
    COPY_FLAG,   // 1 for a true text, 0 otherwise
    COPY_NUMBER  // the decimal value of the text
};

// What ChangeConfiguration does with a key.
enum KeyChange {
    CHANGE_STORE,                 // kept, written back, bus message if any
    CHANGE_STATION_SETTING,       // kept and told to the agent, which keeps it
    CHANGE_REFUSED,               // read-only: Rejected
    CHANGE_UNSUPPORTED,           // NotSupported
    CHANGE_CONNECTION_URL,        // written to its own state file
    CHANGE_CPO_NAME,              // kept in memory only
    CHANGE_NUMBER_OF_CONNECTORS,  // always 1: Rejected
    CHANGE_AUTHORIZATION_KEY      // hexadecimal, kept decoded; never printed
};

const long NO_LIMIT = -1;
const int NO_BUS_MESSAGE = -1;

struct ConfigurationKeyEntry {
    const char *name;
    bool readonly;              // reported to the central system
    unsigned capacity;          // characters of the value text
    bool inOcppConfigurations;  // a column of webconfig.db ocppConfigurations
    int loadCheck;              // validateConfigValue kind checked at load, CHECK_NONE: taken as stored
    const char *loadDefault;    // written back when the check fails; nullptr: the stored text stays
    WorkingCopyKind workingCopy;
    const char *updateSql;      // write-back statement, nullptr: the key is never written back
    KeyChange change;
    int changeCheck;            // validateConfigValue kind a new value must pass, CHECK_NONE: any
    long changeLimit;           // inclusive upper bound of a CHECK_INT value, NO_LIMIT: none
    bool rebootNeeded;          // a change is used from the next start on: RebootRequired
    bool emptyRefused;          // an empty new value is Rejected
    int busMessage;             // BusMessageKind sent after a change, NO_BUS_MESSAGE: none
};

extern const ConfigurationKeyEntry configurationKeyTable[];
extern const int configurationKeyCount;

const ConfigurationKeyEntry &configKeyEntry(ConfigKey key);

// What the GetConfiguration answer carries for one entry of the table.
struct ConfigurationKeyReport {
    const char *name;
    bool readonly;
    std::string value;
};

// Fills report for the entry at index (0 .. configurationKeyCount - 1) and
// returns 1; 0 for an index outside the table. ConnectionURL reports the URL
// in use and AuthorizationKey is write-only: its value is always empty.
int reportConfigurationKey(int index, ConfigurationKeyReport &report);

