#pragma once

// Queues a StatusNotification for the connector; a pending vendor error text
// goes with it once.
void statusNotificationRequest(const char *status, const char *errorCode, int connectorId, const char *timestamp);

// Its answer is only logged.
void parseStatusNotificationResponse(const char *payload);
