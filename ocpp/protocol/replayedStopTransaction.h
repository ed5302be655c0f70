// StopTransaction rebuilt from the offline store: a fresh unique id, the
// transaction id the central system now knows, the stored members.
#pragma once

#include <string>

// transactionData: the stored array's text, empty when the stored frame had
// none (or it was unreadable). 0 when queued.
int replayedStopTransactionRequest(int transactionId, int meterStop, const char *timestamp, const char *reason,
                                   const char *idTag, const std::string &transactionData);
