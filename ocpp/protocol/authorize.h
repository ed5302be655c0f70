// Authorize: the station asks whether a card may charge; the answer's status
// goes to the card rules.
#pragma once

// Queues an Authorize CALL for the idTag and keeps a copy for resending.
void authorizeRequest(const char *idTag);

// The CALLRESULT payload of an Authorize.
void parseAuthorizeResponse(const char *payload);
