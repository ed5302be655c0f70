// Answers to the frames the offline replay sent again. Each answer lets the
// replay delete the row and go on with the next.
#pragma once

void parseOfflineStartTransactionResponse(const char *payload);
void parseReplayedMeterValuesResponse(const char *payload);
// Goes on to the StopTransaction answer; the offline transaction is over.
void parseReplayedStopTransactionResponse(const char *payload);
