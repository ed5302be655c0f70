// Numbers of the OCPP status texts, shared by the answer parsers, the request
// handlers and the bus message AuthorizationResponse.
#pragma once

enum StatusWordCode {
    STATUS_ACCEPTED = 0,
    STATUS_BLOCKED = 1,
    STATUS_EXPIRED = 2,
    STATUS_INVALID = 3,
    STATUS_CONCURRENT_TX = 4,
    STATUS_PENDING = 5,
    STATUS_REJECTED = 6,
    STATUS_INOPERATIVE = 26,
    STATUS_OPERATIVE = 27,
    STATUS_OTHER = 28,
    STATUS_HARD = 29,
    STATUS_SOFT = 30,
    STATUS_TIMEOUT = 31
};

// idTagInfo, availability and reset texts; exact and case-sensitive.
StatusWordCode statusWordToCode(const char *text);
// BootNotification status texts: Accepted, Pending, Rejected.
StatusWordCode bootStatusFromText(const char *text);
