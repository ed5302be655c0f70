// The firmware download attempts: the first at or after the retrieve date,
// each further one RetryInterval seconds after a failure, announced with
// "Downloading", until Retries further attempts have failed.
#pragma once

// Starts one attempt off the supervisor thread; tests run it in place.
extern void (*startFirmwareAttempt)();

void superviseFirmwareDownload();
