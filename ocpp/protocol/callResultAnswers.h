// What the central system's answers to the transaction road's requests
// change. Each parser takes the CALLRESULT payload (the answer object). The
// answers of the other actions are declared in their action's header.
#pragma once

void parseStartTransactionResponse(const char *payload);
void parseStopTransactionResponse(const char *payload);
// Only logged.
void parseMeterValuesResponse(const char *payload);
void parseStatusNotificationResponse(const char *payload);
