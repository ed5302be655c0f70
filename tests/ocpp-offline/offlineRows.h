// One transaction across an outage of the central system, as a row of a
// table: where it starts, how it ends, how the replayed start is answered.
#pragma once

#include "offlineStation.h"

#include <string>
#include <utility>
#include <vector>

struct OfflineRow {
    enum End {
        StopOfflineByCard,  // the same card, still offline: "Local", stored
        UnplugOffline,      // the vehicle leaves while offline: "EVDisconnected", stored
        StopOnlineByCard,   // the same card once the replay is done: "Local", sent at once
        StopByRefusal,      // the refused replayed start stops charging: "DeAuthorized"
    };
    const char *name;
    std::vector<std::pair<std::string, std::string>> keys;  // changed while online, before the outage
    std::string card;
    int onlineId;  // 0: started offline; otherwise started online and given this id
    End end;
    int replayedId = 0;                       // given to the replayed start
    std::string replayedStatus = "Accepted";  // of the replayed start's answer
};

class OfflineRows : public OfflineStation {
protected:
    void run(const OfflineRow &row);
    std::vector<StoredFrame> lastStored;  // the store as the last row's outage left it
};

// The three offline card rules with only the named one on.
std::vector<std::pair<std::string, std::string>> onlyRule(const std::string &key);
