#pragma once

#include <mutex>
#include <string>

// Facts about the station kept in databases that other parties own; used by
// the BootNotification. Guarded by lock; copy a text out under it.
struct StationIdentity {
    std::mutex lock;
    std::string projectVersion; // system.db deviceInfo.hmiVersion
    std::string modelInfo;      // mfgstore.db deviceDetails.model, at most 51 characters
    std::string vendorInfo;     // mfgstore.db deviceDetails.vendor, at most 23 characters
};

extern StationIdentity stationIdentity;

// Each returns 0 when read, 1 on failure (the previous values stay).
int readChargePointsTable();    // agent.db: LockableCable
int readSystemVersion();        // system.db: project version
int readFactoryDeviceDetails(); // mfgstore.db: model and vendor

