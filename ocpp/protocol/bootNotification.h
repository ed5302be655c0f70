// BootNotification: the first CALL of every session; its answer decides
// whether the session goes on, sets the clock and the HeartbeatInterval.
#pragma once

// Queues a BootNotification, or, when BootNotificationAfterConnectionLoss is
// false and the station was booted before, answers it internally.
void bootNotificationRequest();
// Always queued: the central system asked for it with a trigger.
void triggeredBootNotificationRequest();

// Feeds an accepted BootNotification answer for uniqueId to the frame parser
// with the configured HeartbeatInterval, as if the central system had sent it.
void responseBootInternally(const char *uniqueId);

// The CALLRESULT payload of a BootNotification.
void parseBootNotificationResponse(const char *payload);
// What a status code (StatusWordCode) of the answer does to the session.
void handleBootStatus(int code);
