#pragma once

// Queues an Authorize CALL for the idTag and keeps a copy for resending.
void authorizeRequest(const char *idTag);
