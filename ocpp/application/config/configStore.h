#pragma once

#include <mutex>
#include <string>

#include "config/configKeyTable.h"

// Sampled measurands, in the order of the flag sets.
enum Measurand {
    MEASURAND_ENERGY_ACTIVE_IMPORT,
    MEASURAND_VOLTAGE,
    MEASURAND_CURRENT_IMPORT_L1,
    MEASURAND_CURRENT_IMPORT_L2,
    MEASURAND_CURRENT_IMPORT_L3,
    MEASURAND_POWER_ACTIVE_IMPORT,
    MEASURAND_CURRENT_OFFERED,
    MEASURAND_POWER_OFFERED,
    MEASURAND_COUNT
};

static const int configKeyCount = static_cast<int>(ConfigKey::Count);

// The configuration store. Everything here is guarded by configStoreLock(),
// which is recursive because a change sends bus messages whose builder reads
// the store on the same thread. The OCPP-enabled flag is ocpp_enabled_flag
// of ocppMode.h, polled without the lock.
struct GetConfigValues {
    std::string text[configKeyCount];  // what GetConfiguration reports and webconfig.db holds
    int working[configKeyCount];       // working copies; FreeModeActive's is the free-mode flag
    unsigned char meterValuesMeasurands[MEASURAND_COUNT];
    unsigned char stopTxnMeasurands[MEASURAND_COUNT];
    std::string ba_pass;        // Basic-authorisation password: never logged, printed or reported
    std::string connectionUrl;  // the URL in use
    std::string cpoName;        // organisation of certificate signing requests
    std::string freeModeIdTag;  // copy of FreeModeRFID
    int changeAnswerWanted;
    int allKeysRequested;
    int allKeysIndex;
};

extern GetConfigValues configValues;

static const unsigned baPassCapacity = 40;
static const unsigned cpoNameCapacity = 99;
static const unsigned freeModeIdTagCapacity = 31;
extern const char *const supportedDisplayLanguages;

std::recursive_mutex &configStoreLock();

// Replaces the key's text, cut to its capacity.
void setConfigText(ConfigKey key, const std::string &value);
std::string configText(ConfigKey key);
int configWorkingCopy(ConfigKey key);
// Sets the working copy of a flag or number key from its text.
void setWorkingCopyFromText(ConfigKey key);
// The station's lockable-cable flag and the LockableCable text.
void setLockableCable(int value);

// 1 when AllowOfflineTxForUnknownId or LocalAuthorizeOffline is true.
int offlineAuthorizationAllowed();

