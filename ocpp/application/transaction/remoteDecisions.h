// What a RemoteStartTransaction or RemoteStopTransaction decides; each sends
// the request's answer (to uniqueId) itself.
#pragma once

// Refused for an empty idTag, a charging vehicle, a connector that is not
// ours (-1: none named, the station picks its own), a session under way, an
// Inoperative connector or while another remote start is still being decided
// (it waits for its Authorize answer).
// Otherwise accepted: started at once, or, with AuthorizeRemoteTxRequests,
// through the card rules (Authorize). True when answered "Accepted".
bool decideRemoteStart(const char *uniqueId, const char *idTag, int connectorId);

// Accepted only for the running transaction of an authorised session:
// charging stops and the next StopTransaction carries "Remote".
void decideRemoteStop(const char *uniqueId, int transactionId);
