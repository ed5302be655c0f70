/*
 * Declares the lookup from status text to number, the shared tables built on it and names for the
 * codes that other code can compare with. A text goes through a table once, when it is read, and
 * from then on only its number is stored.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Maps the agent's status texts to the numbers the registers carry.
class StatusTable {
public:
    StatusTable(std::initializer_list<std::pair<const char *, int32_t>> entries);

    // Empty when the text is not one of the table's.
    std::optional<int32_t> lookup(std::string_view text) const;

private:
    std::vector<std::pair<std::string, int32_t>> entries_;
};

namespace StatusTables {
extern const StatusTable station;
extern const StatusTable connector;
extern const StatusTable authorization;
extern const StatusTable session;
extern const StatusTable availability;
}

// These enums name only some of a table's numbers. The int32_t base matches the type lookup
// returns and the status fields hold.
enum StationStatusCode : int32_t {
    STATION_INITIALIZING = 1,
    STATION_INSTALLING_FIRMWARE = 4,
};

enum ConnectorStatusCode : int32_t {
    CONNECTOR_AVAILABLE = 0,
    CONNECTOR_CHARGING = 2,
    CONNECTOR_UNAVAILABLE = 7,
    CONNECTOR_FAULTED = 8,
};

// Started, Paused and Suspended have no name here; session progress is counted for each of them.
enum SessionStatusCode : int32_t {
    SESSION_STOPPED = 1,
};

enum AuthorizationStatusCode : int32_t {
    AUTHORIZATION_FINISH = 2,
};

enum AvailabilityCode : int32_t {
    AVAILABILITY_OPERATIVE = 1,
};
