// DiagnosticsStatusNotification: the station tells how a diagnostics upload goes.
#pragma once

void diagnosticsStatusNotificationRequest(const char *status);

// The CALLRESULT payload: only logged.
void parseDiagnosticsStatusNotificationResponse(const char *payload);
