// Authorize: the station asks whether a card may charge; the answer's status
// goes to the card rules.
#pragma once

// Queues an Authorize CALL for the idTag and keeps a copy for resending.
void authorizeRequest(const char *idTag);

// The CALLRESULT payload of an Authorize; its status (a StatusWordCode) goes
// to the registered card rules.
void parseAuthorizeResponse(const char *payload);

using AuthorizeStatusHandler = void (*)(int status);
void setAuthorizeStatusHandler(AuthorizeStatusHandler handler);
