#include "config/configChange.h"

#include <strings.h>

#include <atomic>
#include <cstdio>

#include "bus/busOutbound.h"
#include "config/configChecks.h"
#include "config/configLoader.h"
#include "config/configLookup.h"
#include "config/configStore.h"
#include "stateFiles/connectionUrlFile.h"
#include "config/hexText.h"
#include "logging.h"

namespace {

// CiString50 and CiString500 of ChangeConfiguration.
const size_t ocppKeyLength = 50;
const size_t ocppValueLength = 500;
const int CHECK_NOT_EMPTY = 100;
const long noLimit = -1;

std::atomic<ConfigChangeAnswer> changeAnswer{nullptr};

enum ChangeAction {
    STORE,                 // kept, written back, bus message if any
    STATION_SETTING,       // kept and told to the agent, which keeps it
    REFUSED,               // read-only: Rejected
    UNSUPPORTED,           // NotSupported
    CONNECTION_URL,
    CPO_NAME,
    NUMBER_OF_CONNECTORS,
    AUTHORIZATION_KEY
};

struct ChangeRule {
    const char *key;
    int check;
    long limit;  // inclusive upper bound of an int
    ChangeAction action;
    int busKind;  // -1: none
};

const ChangeRule changeRules[] = {
    {"AllowOfflineTxForUnknownId", CHECK_BOOL, noLimit, STORE, BUS_OCPP_OFFLINE},
    {"AuthorizationKey", CHECK_NONE, noLimit, AUTHORIZATION_KEY, -1},
    {"AuthorizationCacheEnabled", CHECK_BOOL, noLimit, STORE, -1},
    {"AuthorizeRemoteTxRequests", CHECK_BOOL, noLimit, STORE, -1},
    {"BlinkRepeat", CHECK_INT, 20, STORE, -1},
    {"BootNotificationAfterConnectionLoss", CHECK_BOOL, noLimit, STORE, -1},
    {"ClockAlignedDataInterval", CHECK_INT, 65000, STORE, -1},
    {"ConnectionTimeOut", CHECK_INT, 300, STORE, -1},
    {"ConnectorPhaseRotationMaxLength", CHECK_INT, noLimit, STORE, -1},
    {"ConnectorPhaseRotation", CHECK_INT, noLimit, STORE, -1},
    {"ConnectorSwitch3to1PhaseSupported", CHECK_NONE, noLimit, REFUSED, -1},
    {"GetConfigurationMaxKeys", CHECK_NONE, noLimit, REFUSED, -1},
    {"ConnectionURL", CHECK_NONE, noLimit, CONNECTION_URL, -1},
    {"SupportedDisplayLanguages", CHECK_NONE, noLimit, REFUSED, -1},
    {"DisplayLanguage", CHECK_LANGUAGE, noLimit, STATION_SETTING, BUS_DISPLAY_LANGUAGE},
    {"CpoName", CHECK_NONE, noLimit, CPO_NAME, -1},
    {"HeartbeatInterval", CHECK_INT, 86500, STORE, -1},
    {"LightIntensity", CHECK_INT, 65000, STORE, -1},
    {"LocalAuthorizeOffline", CHECK_BOOL, noLimit, STORE, BUS_OCPP_OFFLINE},
    {"LocalPreAuthorize", CHECK_BOOL, noLimit, STORE, -1},
    {"MaxEnergyOnInvalidId", CHECK_INT, 22, STORE, -1},
    {"MeterValuesAlignedDataMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"MeterValuesAlignedData", CHECK_INT, 10, STORE, -1},
    {"MeterValuesSampledDataMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"MeterValuesSampledData", CHECK_LIST, noLimit, STORE, -1},
    {"MeterValueSampleInterval", CHECK_INT, 65000, STORE, -1},
    {"MinimumStatusDuration", CHECK_INT, 600, STORE, -1},
    {"NumberOfConnectors", CHECK_NONE, noLimit, NUMBER_OF_CONNECTORS, -1},
    {"ReserveConnectorZeroSupported", CHECK_NONE, noLimit, REFUSED, -1},
    {"ResetRetries", CHECK_INT, 10, STORE, -1},
    {"SecurityProfile", CHECK_NONE, noLimit, UNSUPPORTED, -1},
    {"SendLocalListMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"StopTransactionOnEVSideDisconnect", CHECK_BOOL, noLimit, STORE, -1},
    {"StopTransactionOnInvalidId", CHECK_BOOL, noLimit, STORE, -1},
    {"StopTxnAlignedDataMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"StopTxnAlignedData", CHECK_INT, noLimit, STORE, -1},
    {"StopTxnSampledDataMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"StopTxnSampledData", CHECK_LIST, noLimit, STORE, -1},
    {"SupportedFeatureProfilesMaxLength", CHECK_NONE, noLimit, REFUSED, -1},
    {"SupportedFeatureProfiles", CHECK_NONE, noLimit, REFUSED, -1},
    {"TransactionMessageAttempts", CHECK_INT, 10, STORE, -1},
    {"TransactionMessageRetryInterval", CHECK_INT, 120, STORE, -1},
    {"UnlockConnectorOnEVSideDisconnect", CHECK_BOOL, noLimit, STORE, -1},
    {"WebSocketPingInterval", CHECK_INT, 600, STORE, -1},
    {"FreeModeActive", CHECK_BOOL, noLimit, STORE, BUS_FREE_MODE},
    {"FreeModeRFID", CHECK_NOT_EMPTY, noLimit, STORE, BUS_FREE_MODE_RFID},
    {"ContinueChargingAfterPowerLoss", CHECK_BOOL, noLimit, STORE, -1},
    {"SendTotalPowerValue", CHECK_BOOL, noLimit, STORE, -1},
    {"LocalAuthListEnabled", CHECK_BOOL, noLimit, STORE, -1},
    {"TemporarySwitchoverTime", CHECK_NONE, noLimit, UNSUPPORTED, -1},
    {"RoundRobinTimeIntervalForOfflineCase", CHECK_NONE, noLimit, UNSUPPORTED, -1},
    {"RoundRobinChargingCurrentForOfflineCase", CHECK_NONE, noLimit, UNSUPPORTED, -1},
    {"ChargeProfileMaxStackLevel", CHECK_INT, noLimit, STORE, -1},
    {"ChargingScheduleAllowedChargingRateUnit", CHECK_NONE, noLimit, STORE, -1},
    {"ChargingScheduleMaxPeriods", CHECK_INT, noLimit, STORE, -1},
    {"MaxChargingProfilesInstalled", CHECK_INT, noLimit, STORE, -1},
    {"LocalAuthListMaxLength", CHECK_INT, noLimit, STORE, -1},
    {"LockableCable", CHECK_BOOL, noLimit, STATION_SETTING, BUS_LOCKABLE_CABLE},
    {"UnbalancedLoadDetection", CHECK_BOOL, noLimit, STATION_SETTING, BUS_UNBALANCED_LOAD},
    {"DisplayBacklightLevel", CHECK_LEVEL, noLimit, STATION_SETTING, BUS_BACKLIGHT_SETTINGS},
    {"DisplayBacklightSunrise", CHECK_TIME, noLimit, STATION_SETTING, BUS_BACKLIGHT_SETTINGS},
    {"DisplayBacklightSunset", CHECK_TIME, noLimit, STATION_SETTING, BUS_BACKLIGHT_SETTINGS},
    {"LedDimmingLevel", CHECK_LEVEL, noLimit, STATION_SETTING, BUS_LED_SETTINGS},
    {"LedDimmingSunrise", CHECK_TIME, noLimit, STATION_SETTING, BUS_LED_SETTINGS},
    {"LedDimmingSunset", CHECK_TIME, noLimit, STATION_SETTING, BUS_LED_SETTINGS},
};

const ChangeRule *findChangeRule(const std::string &key)
{
    for (const ChangeRule &rule : changeRules)
        if (strcasecmp(rule.key, key.c_str()) == 0)
            return &rule;
    return nullptr;
}

bool valueFits(const ChangeRule &rule, ConfigKey key, const std::string &value)
{
    if (value.size() > configKeyEntry(key).capacity)
        return false;
    if (rule.check == CHECK_NONE)
        return true;
    if (rule.check == CHECK_NOT_EMPTY)
        return !value.empty();
    if (rule.check == CHECK_INT) {
        int number = 0;
        return parseConfigInteger(value, number) && (rule.limit == noLimit || number <= rule.limit);
    }
    return validateConfigValue(value, rule.check);
}

void sendBusMessage(int kind, ConfigKey key)
{
    int argument = 0;
    if (kind == BUS_OCPP_OFFLINE)
        argument = offlineAuthorizationAllowed();
    else if (kind == BUS_FREE_MODE || kind == BUS_LOCKABLE_CABLE || kind == BUS_UNBALANCED_LOAD)
        argument = parseBoolText(configText(key)) == 1 ? 1 : 0;
    uart_message(kind, argument);
}

// Sends the status while an answer is wanted; returns it.
ConfigChangeStatus answerChange(const char *uniqueId, ConfigChangeStatus status)
{
    ConfigChangeAnswer answer = changeAnswer;
    if (configValues.changeAnswerWanted == 1 && uniqueId && answer)
        answer(uniqueId, configChangeStatusText(status));
    return status;
}

void printOldConnectionTimeOut()
{
    printf("ConnectionTimeOut: %d\n", configWorkingCopy(ConfigKey::ConnectionTimeOut));
    printf("GetConfigValues.ConnectionTimeOut: %s\n", configText(ConfigKey::ConnectionTimeOut).c_str());
}

void applyMeasurandList(ConfigKey key, const std::string &value)
{
    int set = key == ConfigKey::MeterValuesSampledData ? METER_VALUES_SET : STOP_TXN_SET;
    clearMeasurandSet(set);
    printf("strncpy OK..............................\n");
    parseMeasurandList(value, set);
}

ConfigChangeStatus storeValue(const ChangeRule &rule, ConfigKey key, const std::string &value, const char *uniqueId)
{
    if (!valueFits(rule, key, value)) {
        if (rule.check == CHECK_LIST)
            printf("change response rejected\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    if (key == ConfigKey::WebSocketPingInterval)
        printf("BURAYA .....................\n");
    ConfigChangeStatus status = answerChange(uniqueId, CHANGE_ACCEPTED);
    if (key == ConfigKey::ConnectionTimeOut)
        printOldConnectionTimeOut();
    setConfigText(key, value);
    setWorkingCopyFromText(key);
    if (key == ConfigKey::MeterValuesSampledData || key == ConfigKey::StopTxnSampledData)
        applyMeasurandList(key, value);
    if (key == ConfigKey::FreeModeRFID)
        configValues.freeModeIdTag = value;
    if (rule.busKind >= 0 && rule.busKind != BUS_OCPP_OFFLINE)
        sendBusMessage(rule.busKind, key);
    // The table's own name, so a key sent in another letter case is kept too.
    const ConfigurationKeyEntry &entry = configKeyEntry(key);
    if (updateOcppConfiguration(entry.name, value) != 0 && entry.updateSql)
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s changed but not written to webconfig.db\n", entry.name);
    if (rule.busKind == BUS_OCPP_OFFLINE)
        sendBusMessage(rule.busKind, key);
    return status;
}

ConfigChangeStatus applyStationSetting(const ChangeRule &rule, ConfigKey key, const std::string &value,
                                       const char *uniqueId)
{
    if (!valueFits(rule, key, value))
        return answerChange(uniqueId, CHANGE_REJECTED);
    ConfigChangeStatus status = answerChange(uniqueId, CHANGE_ACCEPTED);
    if (key == ConfigKey::LockableCable) {
        setLockableCable(parseBoolText(value) == 1 ? 1 : 0);
    } else {
        setConfigText(key, value);
        setWorkingCopyFromText(key);
    }
    printf("GetConfigValues.%s id: %s\n", configKeyEntry(key).name, configText(key).c_str());
    sendBusMessage(rule.busKind, key);
    return status;
}

// The value is the password in hexadecimal; neither form is ever printed.
ConfigChangeStatus changeAuthorizationKey(const std::string &value, const char *uniqueId)
{
    std::string password;
    if (value.size() > configKeyEntry(ConfigKey::AuthorizationKey).capacity)
        return answerChange(uniqueId, CHANGE_REJECTED);
    if (!decodeHexText(value, password)) {
        printf("\nSEC: New Basic Authentication Password Received but wrong format ");
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "AuthorizationKey must be hex encoded.\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    printf("\nSEC: New Basic Authentication Password Received  ");
    ConfigChangeStatus status = answerChange(uniqueId, CHANGE_REBOOT_REQUIRED);
    setConfigText(ConfigKey::AuthorizationKey, value);
    configValues.ba_pass = password;
    return status;
}

ConfigChangeStatus applyRule(const ChangeRule &rule, const std::string &value, const char *uniqueId)
{
    int index = findConfigurationKey(rule.key);
    ConfigKey key = static_cast<ConfigKey>(index);
    switch (rule.action) {
    case STORE:
        if (index >= 0)
            return storeValue(rule, key, value, uniqueId);
        break;
    case STATION_SETTING:
        if (index >= 0)
            return applyStationSetting(rule, key, value, uniqueId);
        break;
    case REFUSED:
        return answerChange(uniqueId, CHANGE_REJECTED);
    case UNSUPPORTED:
        return answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
    case CONNECTION_URL: {
        // Used from the next start on, once written.
        ConfigChangeStatus status = answerChange(uniqueId, CHANGE_REBOOT_REQUIRED);
        writeConnectionURL(value);
        return status;
    }
    case CPO_NAME:
        if (value.empty() || value.size() > cpoNameCapacity)
            return answerChange(uniqueId, CHANGE_REJECTED);
        configValues.cpoName = value;
        printf("\n %s \n ", value.c_str());
        return answerChange(uniqueId, CHANGE_ACCEPTED);
    case NUMBER_OF_CONNECTORS:
        setConfigText(ConfigKey::NumberOfConnectors, "1");
        setWorkingCopyFromText(ConfigKey::NumberOfConnectors);
        return answerChange(uniqueId, CHANGE_REJECTED);
    case AUTHORIZATION_KEY:
        return changeAuthorizationKey(value, uniqueId);
    }
    return answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
}

std::string upperCased(const std::string &text)
{
    std::string upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

void setConfigChangeAnswer(ConfigChangeAnswer answer)
{
    changeAnswer = answer;
}

const char *configChangeStatusText(ConfigChangeStatus status)
{
    switch (status) {
    case CHANGE_ACCEPTED: return "Accepted";
    case CHANGE_REJECTED: return "Rejected";
    case CHANGE_REBOOT_REQUIRED: return "RebootRequired";
    case CHANGE_NOT_SUPPORTED: return "NotSupported";
    }
    return "Rejected";
}

ConfigChangeStatus applicationChangeBUFFER(const std::string &key, const std::string &value, const char *uniqueId)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    printf("applicationChangeBUFFER : %s\n", key.c_str());
    printf("change_upper_array: %s\n", upperCased(key).c_str());
    const ChangeRule *rule = key.size() <= ocppKeyLength ? findChangeRule(key) : nullptr;
    ConfigChangeStatus status;
    if (!rule) {
        printf("Unknown configurationKey\n");
        status = answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
    } else if (value.size() > ocppValueLength) {
        status = answerChange(uniqueId, CHANGE_REJECTED);
    } else {
        status = applyRule(*rule, value, uniqueId);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ChangeConfiguration %s: %s\n", rule ? rule->key : key.substr(0, ocppKeyLength).c_str(),
                configChangeStatusText(status));
    configValues.changeAnswerWanted = 0;
    return status;
}
