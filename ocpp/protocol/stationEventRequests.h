// The small notifications the station sends on its own: diagnostics and
// firmware status, security events, certificate signing, and the charging
// limit a connector-group master gives a slave connector.
#pragma once

void diagnosticsStatusNotificationRequest(const char *status);
// Also marks the firmware retry as wanted: the download step waits for it.
void firmwareStatusNotificationRequest(const char *status);
void SecurityEventNotificationRequest(const char *type, const char *timestamp, const char *techInfo);
// csr is already JSON string content.
void signCertificateRequest(const char *csr);
// Sent to the slave connector itself; its answer is not matched.
void setChargingProfileRequest(int connectorId, int limit);
