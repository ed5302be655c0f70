// What the central system's answers to the station's own requests change.
// Each parser takes the CALLRESULT payload (the answer object).
#pragma once

void parseAuthorizeResponse(const char *payload);
void parseBootNotificationResponse(const char *payload);
void handleBootStatus(int code);
void parseHeartbeatResponse(const char *payload);
// Answers that are only logged; FirmwareStatusNotification's also lets the
// firmware download step go on.
void parseMeterValuesResponse(const char *payload);
void parseStatusNotificationResponse(const char *payload);
void parseDiagnosticsStatusNotificationResponse(const char *payload);
void parseFirmwareStatusNotificationResponse(const char *payload);
void parseSecurityEventNotificationResponse(const char *payload);
