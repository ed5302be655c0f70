/*
 * Pure conversions from station values to register numbers; they touch no shared state, so they
 * need no lock.
 */
#include "RegisterMap.h"

#include <cmath>

#include "StatusTables.h"

namespace RegisterMap {

uint32_t scaledValue(int64_t value, double divisor)
{
    double scaled = std::round(static_cast<double>(static_cast<float>(value)) / divisor);
    // Converting a negative double to unsigned is undefined, hence the clamp. With divisor 1000,
    // 1499 gives 1 and 1500 gives 2.
    return scaled <= 0.0 ? 0 : static_cast<uint32_t>(scaled);
}

namespace {
std::tm localParts(std::time_t time)
{
    std::tm parts{};
    // The reentrant form, because several threads convert times.
    localtime_r(&time, &parts);
    return parts;
}
}

uint32_t localTimeOfDay(std::time_t time)
{
    std::tm parts = localParts(time);
    // 09:05:07 becomes 90507, without the leading zero.
    return static_cast<uint32_t>(parts.tm_hour * 10000 + parts.tm_min * 100 + parts.tm_sec);
}

uint32_t localDate(std::time_t time)
{
    std::tm parts = localParts(time);
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 gives 240305.
    return static_cast<uint32_t>((parts.tm_year % 100) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday);
}

// The order sets the priority: initializing hides a fault, a fault hides a firmware installation,
// and that hides an unavailable connector.
int32_t equipmentState(int32_t stationStatus, int32_t connectorStatus)
{
    if (stationStatus == STATION_INITIALIZING)
        return 0;
    if (connectorStatus == CONNECTOR_FAULTED)
        return 2;
    if (stationStatus == STATION_INSTALLING_FIRMWARE)
        return 4;
    if (connectorStatus == CONNECTOR_UNAVAILABLE)
        return 3;
    return 1;
}

int32_t cableState(int32_t pilotState, int32_t proximityState)
{
    // This proximity state decides alone, whatever the pilot says.
    if (proximityState == 1)
        return 0;
    switch (pilotState) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 4:
        return 2;
    case 3:
    case 5:
        return 3;
    default:
        return -1;
    }
}

}
