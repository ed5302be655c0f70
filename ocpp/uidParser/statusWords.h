// Numbers of the OCPP status texts, shared by the answer parsers, the request
// handlers and the bus message AuthorizationResponse.
#pragma once

#include "bus/busOutbound.h"  // StatusWordCode, shared with AuthorizationResponse

// idTagInfo, availability and reset texts; exact and case-sensitive.
StatusWordCode statusWordToCode(const char *text);
// BootNotification status texts: Accepted, Pending, Rejected.
StatusWordCode bootStatusFromText(const char *text);
