/*
 * Carries out a change of one configuration key: finds the key, checks the value, stores or
 * applies it and reports a status. applicationChangeBUFFER is the entry; it holds the
 * configuration store's lock throughout and hands the key to a handler chosen by its KeyChange.
 * Handlers answer through the callback set with setConfigChangeAnswer, and some then tell the rest
 * of the station by a bus message. configValues.changeAnswerWanted is shared by these steps: it
 * decides whether an answer goes out and whether a failed database write refuses the change, and
 * it is cleared at the end.
 */
#include "config/configChange.h"

#include <strings.h>

#include <atomic>
#include <cstdio>

#include "bus/busOutbound.h"
#include "config/centralSystemEndpoint.h"
#include "config/configChecks.h"
#include "config/configKeyTable.h"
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

// Atomic because setConfigChangeAnswer replaces it without taking the store's lock.
std::atomic<ConfigChangeAnswer> changeAnswer{nullptr};

// Keys a change may name that the store does not keep, so GetConfiguration
// does not report them.
const struct {
    const char *name;
    KeyChange change;
} otherKeys[] = {
    {"CpoName", CHANGE_CPO_NAME},
    {"SecurityProfile", CHANGE_UNSUPPORTED},
    {"TemporarySwitchoverTime", CHANGE_UNSUPPORTED},
    {"RoundRobinTimeIntervalForOfflineCase", CHANGE_UNSUPPORTED},
    {"RoundRobinChargingCurrentForOfflineCase", CHANGE_UNSUPPORTED},
};

// The key's row, or for a key outside the store its change alone.
struct ChangeTarget {
    const char *name = nullptr;  // nullptr: unknown key
    KeyChange change = CHANGE_UNSUPPORTED;
    // Stays nullptr for a key from otherKeys. applyChange dereferences it for several changes, so
    // a row in otherKeys may carry only a change whose case there does not use entry.
    const ConfigurationKeyEntry *entry = nullptr;
    ConfigKey key = ConfigKey::Count;
};

// The store's table is searched first, then otherKeys without regard to letter case. The index
// found is cast straight to ConfigKey, so the lookup's numbering and the enum must agree.
ChangeTarget findChangeTarget(const std::string &name)
{
    ChangeTarget target;
    int index = findConfigurationKey(name);
    if (index >= 0) {
        target.key = static_cast<ConfigKey>(index);
        target.entry = &configKeyEntry(target.key);
        target.name = target.entry->name;
        target.change = target.entry->change;
        return target;
    }
    for (const auto &other : otherKeys)
        if (strcasecmp(other.name, name.c_str()) == 0) {
            target.name = other.name;
            target.change = other.change;
        }
    return target;
}

// Length and emptiness are tested before the row's own check. For CHECK_INT the limit itself still
// passes: with a changeLimit of 10, "10" fits and "11" does not.
bool valueFits(const ConfigurationKeyEntry &entry, const std::string &value)
{
    if (value.size() > entry.capacity || (entry.emptyRefused && value.empty()))
        return false;
    if (entry.changeCheck == CHECK_NONE)
        return true;
    if (entry.changeCheck == CHECK_INT) {
        int number = 0;
        return parseConfigInteger(value, number) && (entry.changeLimit == NO_LIMIT || number <= entry.changeLimit);
    }
    return validateConfigValue(value, entry.changeCheck);
}

// Reads the stored text for the three boolean kinds, so it must run after the new value is set.
// Text that parseBoolText does not turn into 1 is sent as 0, and kinds not named here carry
// argument 0.
void sendBusMessage(int kind, ConfigKey key)
{
    int argument = 0;
    if (kind == BUS_OCPP_OFFLINE)
        argument = offlineAuthorizationAllowed();
    else if (kind == BUS_FREE_MODE || kind == BUS_LOCKABLE_CABLE || kind == BUS_UNBALANCED_LOAD)
        argument = parseBoolText(configText(key)) == 1 ? 1 : 0;
    uart_message(kind, argument);
}

// Used for the authorization key and the connection URL; storeValue and applyStationSetting answer
// plain Accepted.
ConfigChangeStatus acceptedStatus(const ConfigurationKeyEntry &entry)
{
    return entry.rebootNeeded ? CHANGE_REBOOT_REQUIRED : CHANGE_ACCEPTED;
}

// Sends the status while an answer is wanted; returns it.
ConfigChangeStatus answerChange(const char *uniqueId, ConfigChangeStatus status)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it
    // in between.
    ConfigChangeAnswer answer = changeAnswer;
    if (configValues.changeAnswerWanted == 1 && uniqueId && answer)
        answer(uniqueId, configChangeStatusText(status));
    return status;
}

// Shows the values from before the change, so storeValue calls it ahead of setConfigText.
void printOldConnectionTimeOut()
{
    printf("ConnectionTimeOut: %d\n", configWorkingCopy(ConfigKey::ConnectionTimeOut));
    printf("GetConfigValues.ConnectionTimeOut: %s\n", configText(ConfigKey::ConnectionTimeOut).c_str());
}

void applyMeasurandList(ConfigKey key, const std::string &value)
{
    // Any key other than MeterValuesSampledData selects the stop-transaction set; storeValue lets
    // just the two list keys through.
    int set = key == ConfigKey::MeterValuesSampledData ? METER_VALUES_SET : STOP_TXN_SET;
    clearMeasurandSet(set);
    printf("strncpy OK..............................\n");
    parseMeasurandList(value, set);
}

// A change the central system asked for is kept only once it is written back,
// so that it survives a restart; a silent repair or boot interval is kept
// in memory even when the database cannot take it.
bool writtenBack(const ConfigurationKeyEntry &entry, const std::string &value)
{
    if (updateOcppConfiguration(entry.name, value) == 0)
        return true;
    logStandard(LOG_COLOUR_ERR, LOG_ERR, "%s not written to webconfig.db\n", entry.name);
    return configValues.changeAnswerWanted != 1;
}

ConfigChangeStatus storeValue(const ConfigurationKeyEntry &entry, ConfigKey key, const std::string &value,
                              const char *uniqueId)
{
    // A value that does not fit is refused before the database or memory is touched.
    if (!valueFits(entry, value)) {
        if (entry.changeCheck == CHECK_LIST)
            printf("change response rejected\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    // The table's own name, so a key sent in another letter case is kept too.
    if (!writtenBack(entry, value))
        return answerChange(uniqueId, CHANGE_REJECTED);
    if (key == ConfigKey::WebSocketPingInterval)
        printf("BURAYA .....................\n");
    ConfigChangeStatus status = answerChange(uniqueId, CHANGE_ACCEPTED);
    if (key == ConfigKey::ConnectionTimeOut)
        printOldConnectionTimeOut();
    // The text goes first because the working copy is derived from it; the measurand set and the
    // bus message follow, once the new value is in place.
    setConfigText(key, value);
    setWorkingCopyFromText(key);
    if (key == ConfigKey::MeterValuesSampledData || key == ConfigKey::StopTxnSampledData)
        applyMeasurandList(key, value);
    if (key == ConfigKey::FreeModeRFID)
        configValues.freeModeIdTag = value;
    if (entry.busMessage != NO_BUS_MESSAGE)
        sendBusMessage(entry.busMessage, key);
    return status;
}

// Differs from storeValue in making no updateOcppConfiguration call itself. The bus message is
// sent without a test for NO_BUS_MESSAGE, so a row with CHANGE_STATION_SETTING needs a real
// message kind.
ConfigChangeStatus applyStationSetting(const ConfigurationKeyEntry &entry, ConfigKey key, const std::string &value,
                                       const char *uniqueId)
{
    if (!valueFits(entry, value))
        return answerChange(uniqueId, CHANGE_REJECTED);
    ConfigChangeStatus status = answerChange(uniqueId, CHANGE_ACCEPTED);
    if (key == ConfigKey::LockableCable) {
        setLockableCable(parseBoolText(value) == 1 ? 1 : 0);
    } else {
        setConfigText(key, value);
        setWorkingCopyFromText(key);
    }
    printf("GetConfigValues.%s id: %s\n", entry.name, configText(key).c_str());
    sendBusMessage(entry.busMessage, key);
    return status;
}

// The value is the password in hexadecimal; neither form is ever printed.
// webconfig.db keeps the password itself, as start-up reads it.
ConfigChangeStatus changeAuthorizationKey(const ConfigurationKeyEntry &entry, const std::string &value,
                                          const char *uniqueId)
{
    std::string password;
    // The capacity is compared with the hexadecimal text, which has two digits per password byte:
    // 20 bytes arrive as 40 characters.
    if (value.size() > entry.capacity)
        return answerChange(uniqueId, CHANGE_REJECTED);
    if (!decodeHexText(value, password)) {
        printf("\nSEC: New Basic Authentication Password Received but wrong format ");
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "AuthorizationKey must be hex encoded.\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    // The column is text: a zero byte would cut the password short.
    if (password.find('\0') != std::string::npos) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "AuthorizationKey refused: the password holds a zero byte\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    if (updateOcppConfiguration(entry.name, password) != 0) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "AuthorizationKey not written to webconfig.db\n");
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    printf("\nSEC: New Basic Authentication Password Received  ");
    ConfigChangeStatus status = answerChange(uniqueId, acceptedStatus(entry));
    // The two copies differ in form: for "414243" the store's text keeps the digits and ba_pass
    // gets "ABC". Both change only after the database has taken the password, so a failed write
    // leaves the old one in use.
    setConfigText(ConfigKey::AuthorizationKey, value);
    configValues.ba_pass = password;
    return status;
}

// The URL is taken only when the station could reach a central system by it,
// and only once it is kept for the next start.
ConfigChangeStatus changeConnectionUrl(const ConfigurationKeyEntry &entry, const std::string &value,
                                       const char *uniqueId)
{
    if (!isUsableConnectionUrl(value, !configValues.ba_pass.empty())) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "ConnectionURL refused: %s\n", value.c_str());
        return answerChange(uniqueId, CHANGE_REJECTED);
    }
    // The endpoint in use is not altered here, so the current address stays in force after the
    // answer.
    if (writeConnectionURL(value) != 0)
        return answerChange(uniqueId, CHANGE_REJECTED);
    return answerChange(uniqueId, acceptedStatus(entry));
}

ConfigChangeStatus applyChange(const ChangeTarget &target, const std::string &value, const char *uniqueId)
{
    switch (target.change) {
    case CHANGE_STORE:
        return storeValue(*target.entry, target.key, value, uniqueId);
    case CHANGE_STATION_SETTING:
        return applyStationSetting(*target.entry, target.key, value, uniqueId);
    case CHANGE_REFUSED:
        return answerChange(uniqueId, CHANGE_REJECTED);
    case CHANGE_UNSUPPORTED:
        return answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
    case CHANGE_CONNECTION_URL:
        return changeConnectionUrl(*target.entry, value, uniqueId);
    case CHANGE_CPO_NAME:
        // The name is kept in configValues alone; this case makes no database write.
        if (value.empty() || value.size() > cpoNameCapacity)
            return answerChange(uniqueId, CHANGE_REJECTED);
        configValues.cpoName = value;
        printf("\n %s \n ", value.c_str());
        return answerChange(uniqueId, CHANGE_ACCEPTED);
    case CHANGE_NUMBER_OF_CONNECTORS:
        // Whatever value was sent, the count is set back to "1" and the request is refused.
        setConfigText(ConfigKey::NumberOfConnectors, "1");
        setWorkingCopyFromText(ConfigKey::NumberOfConnectors);
        return answerChange(uniqueId, CHANGE_REJECTED);
    case CHANGE_AUTHORIZATION_KEY:
        return changeAuthorizationKey(*target.entry, value, uniqueId);
    }
    // Reached only by a change value outside the cases above, since each of them returns.
    return answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
}

// Converts a to z and leaves other bytes alone, whatever the locale. The result is just printed;
// the lookup gets the key as received.
std::string upperCased(const std::string &text)
{
    std::string upper = text;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

// Passing nullptr turns answers off, as answerChange tests the pointer before calling it.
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
    // Held until return, so the answer callback also runs under this lock.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    printf("applicationChangeBUFFER : %s\n", key.c_str());
    printf("change_upper_array: %s\n", upperCased(key).c_str());
    // A key over 50 characters skips the lookup and ends up as unknown. Because the name is tested
    // before the value's length, an unknown key with a 501-character value gets NotSupported,
    // while a known one gets Rejected.
    ChangeTarget target = key.size() <= ocppKeyLength ? findChangeTarget(key) : ChangeTarget();
    ConfigChangeStatus status;
    if (!target.name) {
        printf("Unknown configurationKey\n");
        status = answerChange(uniqueId, CHANGE_NOT_SUPPORTED);
    } else if (value.size() > ocppValueLength) {
        status = answerChange(uniqueId, CHANGE_REJECTED);
    } else {
        status = applyChange(target, value, uniqueId);
    }
    // The value is left out, so an AuthorizationKey does not reach the log by this line. The
    // temporary from substr lives until the call ends, which keeps its c_str() valid.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "ChangeConfiguration %s: %s\n",
                target.name ? target.name : key.substr(0, ocppKeyLength).c_str(),
                configChangeStatusText(status));
    // Cleared last, because answerChange and writtenBack read it during the change. The request
    // for an answer covers one call and must be set again before the next.
    configValues.changeAnswerWanted = 0;
    return status;
}
