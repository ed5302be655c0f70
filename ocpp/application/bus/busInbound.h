// Messages that arrive on the message router (from the station agent) and on
// the web-configuration feed, copied into the records and acted on.
#pragma once

#include <cstddef>

enum { BUS_TOKEN_COUNT = 128, IDTAG_MAX_LENGTH = 20 };

void handleBusMessage(const char *text);

// The web-configuration feed: only its own notices are handed to handleBusMessage.
void handleWebconfigMessage(const char *text);

// False while the station reports no status yet, Initializing or InstallingFirmware.
bool isChargeStationInitialized();
