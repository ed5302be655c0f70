// A station tree with webconfig.db loaded, the bus captured and the frames
// the builders queue for the sender at hand.
#pragma once

#include <string>
#include <vector>

#include "testStation.h"

class DispatchStation : public StationTree {
protected:
    void SetUp() override;
};

// The frames queued since the last call, oldest first.
std::vector<std::string> takeQueuedFrames();
