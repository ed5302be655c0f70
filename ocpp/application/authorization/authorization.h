// What a presented card does (start, stop, cancel, refuse), whether an idTag
// is accepted locally or asked of the central system, what the answer
// changes, and how an accepted start waits for the cable.
#pragma once

enum { CARD_IDTAG_MAX = 20 };

// The card rules for an upper-cased idTag read by the power board. An empty
// tag or one over CARD_IDTAG_MAX characters starts, stops and matches nothing.
void handleCardPresented(const char *idTag);

// Accepts the idTag from the local list, the cache or the offline rule, or
// sends Authorize for it; otherwise nothing happens.
void authorizeLocally(const char *idTag);

// The idTagInfo status of an Authorize answer (StatusWordCode 0 to 4; other
// codes change nothing unless free mode applies).
void applyAuthorizationStatus(int status);

// One step, once a second, while an accepted start waits for the cable.
void superviseChargeStart();

// Pilot state 3, 5 or 7.
bool chargingStatusCheck();
// Pilot state 2, 4 or 6.
bool cablePluggedCheck();
// The agent reports the session authorised.
bool authorizeFlagCheck();
