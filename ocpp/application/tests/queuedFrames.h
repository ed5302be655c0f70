// The frames the builders queued for the sender, taken out of the ring.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> takeQueuedFrames();
