// The link to the smart-charging service over the "Smart" DEALER: the
// profile, schedule, local-list, diagnostics and power-delivery messages sent
// to it, its replies, and the current limit it sets.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

enum SmartChargeKind {
    SMART_SET_CHARGING_PROFILE = 0,
    SMART_START_CHARGING = 1,
    SMART_STOP_CHARGING = 2,
    SMART_COMPOSITE_SCHEDULE = 3,
    SMART_CLEAR_CHARGING_PROFILE = 4,
    SMART_REMOTE_START_PROFILE = 5,
    SMART_PONG = 8,
    SMART_SEND_LOCAL_LIST = 9,
    SMART_START_DIAGNOSTICS = 38
};

enum {
    SMART_MESSAGE_CAPACITY = 64000,
    SMART_REPLY_TOKENS = 2048
};

// What a message carries besides its kind; unused texts stay empty.
struct SmartChargeRequest {
    const char *jsonText = "";   // kinds 0, 4, 5: the one object passed on
    const char *duration = "";   // kind 3: seconds, as the central system sent them
    const char *uniqueId = "";   // kinds 3, 4, 38: the request the service's reply answers
    const char *location = "";   // kind 38: upload address, startTime and stopTime
    const char *startTime = "";
    const char *stopTime = "";
};

enum SmartChargeResult {
    SMART_SENT = 0,
    SMART_UNKNOWN_KIND = -1,
    // The request's text is not exactly one JSON object, the duration is not a
    // number or the message does not fit: nothing was sent, the caller answers Rejected.
    SMART_REJECTED = -2,
    SMART_NOT_SENT = -3  // built, but the bus refused it (logged)
};

// Writes the message of a kind into buffer. SMART_SENT (0) when whole, or a
// negative SmartChargeResult.
int buildSmartMessage(int kind, const SmartChargeRequest &request, char *buffer, size_t capacity);

// Builds and sends one message to the service; kinds 3, 4 and 38 queue the
// request's unique id for the reply.
int smartChargeSendMessage(int kind, const SmartChargeRequest &request);
int smartChargeSendMessage(int kind);

// Handles one message from the service.
void parseSmartMessage(const char *text);

// Sends the limit in A to the power board (command 10) and keeps it in currentLimit.json.
void applySmartCurrentLimit(int limit);

// The address with any user and password before the host replaced by "***".
void redactUserInfo(const char *address, char *dest, size_t destSize);

// What the service's replies leave behind; guarded by stateLock.
struct SmartChargeState {
    char powerLimitText[32];
    char localListStatus[32];
    int localListEmpty;
    char diagnosticsFileName[128];
    char diagnosticsStatus[32];
    char clearChargingProfileStatus[32];
    // Requests of the central system that wait for the service's reply, in
    // order of arrival: the service answers them in that order.
    std::deque<std::string> compositeScheduleRequests;
    std::deque<std::string> clearChargingProfileRequests;
    std::deque<std::string> diagnosticsRequests;
};

extern SmartChargeState smartChargeState;
