// Answers of the transaction road's notifications that are only logged; they
// join their action files when those land.
#include "callResultAnswers.h"
#include "frames/answerMembers.h"

void parseMeterValuesResponse(const char *payload)
{
    logAnswer("Meter Value Message Received :\n", payload);
}

void parseStatusNotificationResponse(const char *payload)
{
    logAnswer("Status Notification Message Received :\n", payload);
}
