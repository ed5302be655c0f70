// BootNotification: the first CALL of every session.
#pragma once

// Queues a BootNotification, or, when BootNotificationAfterConnectionLoss is
// false and the station was booted before, answers it internally.
void bootNotificationRequest();

// Feeds an accepted BootNotification answer for uniqueId to the frame parser
// with the configured HeartbeatInterval, as if the central system had sent it.
void responseBootInternally(const char *uniqueId);
