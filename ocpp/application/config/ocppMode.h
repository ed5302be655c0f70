// Whether the program speaks OCPP at all: the station's authorisation mode.
#pragma once

#include <atomic>

// -1 not read yet, 0 disabled, 1 enabled (authorisation mode "ocppList").
extern std::atomic<int> ocpp_enabled_flag;

// 0 when the station's webconfig.db exists, 1 when it does not.
int isWebconfigDbPresent();

// Drops the OCPP session and sets ocpp_enabled_flag from webconfig.db
// authorizationMode; 0 on success, 1 on failure (the flag is then unchanged).
// A database that cannot be read is logged at ERR at most once a minute.
int readAuthorizationMode(int rowId);

// Ends the running WebSocket session; the link's is registered at start-up.
using SessionCloser = void (*)();
void setSessionCloser(SessionCloser closer);
