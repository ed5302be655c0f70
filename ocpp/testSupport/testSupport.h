// Shared helpers of the ocpp unit tests: fresh records, captured bus frames,
// recorded commands and sleeps.
#pragma once

#include <string>
#include <vector>

#include "config/configKeyTable.h"

// Puts every record back to its start values and the OCPP flag to the given value.
void resetRecords(int ocppEnabled);

// Fresh records and seams, bus and smart-charging frames captured, an empty
// outgoing queue, and a connected, booted link whose connector 0 was reported.
void freshConnectedStation();

// Makes the routing connection queue frames for the test instead of a socket.
void captureRoutingFrames();
// The frames queued since the last call, oldest first.
std::vector<std::string> takeRoutingFrames();

// "bus:<status>(<idTag>)" for each AuthorizationResponse among the routing
// frames queued since the last take; the other frames are dropped.
std::vector<std::string> takeAuthorizationResponses();

// The same for the smart-charging connection.
void captureSmartFrames();
std::vector<std::string> takeSmartFrames();

// Commands run through the process runner, each as its arguments joined by spaces.
extern std::vector<std::string> commandsRun;
// Seconds slept through the sleep seam, one entry per call.
extern std::vector<unsigned int> sleepsTaken;
// Called on every sleep, after it is recorded; tests use it to answer requests.
extern void (*onSleep)();

// Installs the recording process runner and sleep and clears what they recorded;
// the monotonic clock then moves only with the recorded sleeps.
void installFakeSeams();

// Sets a configuration key's text and its working copy, as a loaded value would.
void setConfigValue(ConfigKey key, const std::string &text);
void setConfigFlag(ConfigKey key, bool value);
