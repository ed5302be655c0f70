#pragma once

#include <string>

// Where the station keeps its files. Production uses the defaults; unit tests
// point the directories at a temporary tree before anything runs.
struct StationPaths {
    std::string holmakDir = "/var/lib/holmak";        // own state files, stores, agent.db, webconfig.db
    std::string systemDir = "/usr/lib/holmak";        // system.db of the system image
    std::string dataPartitionDir = "/run/media/mmcblk1p3"; // factory database
    std::string logDir = "/var/log";                  // diagnostics files
    std::string sslDir = "/home/root/ssl";            // certificate store
};

StationPaths &stationPaths();

std::string holmakPath(const char *fileName);
std::string systemPath(const char *fileName);
std::string dataPartitionPath(const char *fileName);
std::string logDirPath(const char *fileName);
std::string sslPath(const std::string &fileName);

