#pragma once

// Queues a Heartbeat CALL with an empty payload.
void heartbeatRequest();
