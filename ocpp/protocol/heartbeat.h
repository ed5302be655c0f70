// Heartbeat: the station's keep-alive; the answer's currentTime sets the clock.
#pragma once

// Queues a Heartbeat CALL with an empty payload.
void heartbeatRequest();

// The CALLRESULT payload of a Heartbeat.
void parseHeartbeatResponse(const char *payload);
