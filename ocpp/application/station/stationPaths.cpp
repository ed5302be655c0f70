/*
 * Joins a file name to one of the directories in a single shared StationPaths. The directory is
 * looked up on every call without a lock, so change it before threads start; paths already built
 * do not follow.
 */
#include "station/stationPaths.h"

StationPaths &stationPaths()
{
    static StationPaths paths;
    return paths;
}

std::string holmakPath(const char *fileName)
{
    return stationPaths().holmakDir + "/" + fileName;
}

std::string systemPath(const char *fileName)
{
    return stationPaths().systemDir + "/" + fileName;
}

std::string dataPartitionPath(const char *fileName)
{
    return stationPaths().dataPartitionDir + "/" + fileName;
}

std::string logDirPath(const char *fileName)
{
    return stationPaths().logDir + "/" + fileName;
}

std::string sslPath(const std::string &fileName)
{
    return stationPaths().sslDir + "/" + fileName;
}
