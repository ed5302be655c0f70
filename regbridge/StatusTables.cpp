/*
 * Defines the fixed tables that turn status texts into numbers and the search over them. A lookup
 * goes through the entries in order and needs an exact match, case included, so an unlisted text
 * gives an empty result and not a default number.
 */
#include "StatusTables.h"

StatusTable::StatusTable(std::initializer_list<std::pair<const char *, int32_t>> entries)
{
    for (const auto &entry : entries)
        entries_.emplace_back(entry.first, entry.second);
}

std::optional<int32_t> StatusTable::lookup(std::string_view text) const
{
    for (const auto &entry : entries_) {
        if (entry.first == text)
            return entry.second;
    }
    return std::nullopt;
}

namespace StatusTables {

// The enums in StatusTables.h repeat some of these numbers, so both must change together:
// "InstallingFirmware" is 4 here and STATION_INSTALLING_FIRMWARE there.
const StatusTable station{
    {"Normal", 0}, {"Initializing", 1}, {"Onboarding", 2}, {"WaitingForConfiguration", 3},
    {"InstallingFirmware", 4}, {"WaitingForMasterAddition", 5}, {"AddedUserCard", 6},
    {"RemovedUserCard", 7}, {"WaitingForConnection", 8},
};

const StatusTable connector{
    {"Available", 0}, {"Preparing", 1}, {"Charging", 2}, {"SuspendedEVSE", 3}, {"SuspendedEV", 4},
    {"Finishing", 5}, {"Reserved", 6}, {"Unavailable", 7}, {"Faulted", 8},
};

const StatusTable authorization{{"Timeout", 0}, {"Start", 1}, {"Finish", 2}};

const StatusTable session{{"Started", 0}, {"Stopped", 1}, {"Paused", 2}, {"Suspended", 3}};

const StatusTable availability{{"Inoperative", 0}, {"Operative", 1}};

}
