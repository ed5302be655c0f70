// FirmwareStatusNotification: the station tells how a firmware update goes.
#pragma once

// Also marks the firmware retry as wanted: the download step waits for it.
void firmwareStatusNotificationRequest(const char *status);

// The CALLRESULT payload: logged, and the firmware download step may go on.
void parseFirmwareStatusNotificationResponse(const char *payload);
