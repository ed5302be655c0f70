// SecurityEventNotification: the station reports a security event.
#pragma once

// Used by the security event reports of the certificate and firmware work.
void SecurityEventNotificationRequest(const char *type, const char *timestamp, const char *techInfo);

// The CALLRESULT payload: only logged.
void parseSecurityEventNotificationResponse(const char *payload);
