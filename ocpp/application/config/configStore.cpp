/*
 * Keeps each configuration key as text and, for flag and number keys, also as an integer working
 * copy, both indexed by the ConfigKey value. Changing the text leaves the working copy alone, so
 * code that needs both calls setConfigText and then setWorkingCopyFromText. The accessors take the
 * recursive lock themselves and return copies, so they may also be called with it held.
 */
#include "config/configStore.h"

#include "config/configChecks.h"
#include "records/records.h"

GetConfigValues configValues;

const char *const supportedDisplayLanguages = "en/tr/fr/de/it/ro/es/fi/cz/da/he/hu/nl/no/pl/sk/sv/";

std::recursive_mutex &configStoreLock()
{
    // Built on first use, so code that runs during static initialisation can already lock it.
    static std::recursive_mutex lock;
    return lock;
}

void setConfigText(ConfigKey key, const std::string &value)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    configValues.text[static_cast<int>(key)] = value.substr(0, configKeyEntry(key).capacity);
}

std::string configText(ConfigKey key)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return configValues.text[static_cast<int>(key)];
}

int configWorkingCopy(ConfigKey key)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return configValues.working[static_cast<int>(key)];
}

void setWorkingCopyFromText(ConfigKey key)
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    int index = static_cast<int>(key);
    const std::string &text = configValues.text[index];
    int number = 0;
    switch (configKeyEntry(key).workingCopy) {
    case COPY_FLAG:
        // Any result other than 1 stores 0, so a flag, unlike a number, never keeps its previous
        // value.
        configValues.working[index] = parseBoolText(text) == 1 ? 1 : 0;
        break;
    case COPY_NUMBER:
        if (parseConfigInteger(text, number))
            configValues.working[index] = number;
        break;
    case COPY_NONE:
        break;
    }
}

void setLockableCable(int value)
{
    // stateLock is taken inside the store lock here; taking them in the opposite order elsewhere
    // could deadlock.
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    configValues.text[static_cast<int>(ConfigKey::LockableCable)] = value == 1 ? "True" : "False";
    // The key's flag is the connector's lockable-cable flag, also set from the bus.
    std::lock_guard<std::mutex> stateGuard(stateLock);
    connectorState.lockableCableValue = value;
}

int offlineAuthorizationAllowed()
{
    std::lock_guard<std::recursive_mutex> guard(configStoreLock());
    return configValues.working[static_cast<int>(ConfigKey::AllowOfflineTxForUnknownId)] == 1 ||
                   configValues.working[static_cast<int>(ConfigKey::LocalAuthorizeOffline)] == 1
               ? 1
               : 0;
}
