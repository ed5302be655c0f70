/*
 * Builds a SecurityEventNotification call from a type and a techInfo cut to length, and sends it
 * under the own connector id; the answer is merely logged.
 */
#include "securityEventNotification.h"

#include <cstdio>
#include <string>

#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"

namespace {
enum { SECURITY_EVENT_PAYLOAD = 1024 };
const size_t securityTypeMax = 50;
const size_t techInfoMax = 255;
}  // namespace

void SecurityEventNotificationRequest(const char *type, const char *timestamp, const char *techInfo)
{
    printf("SECURITY NOTIFICATION REQUEST\n");
    // A null type or techInfo becomes empty text first, because a std::string must not be built
    // from a null pointer.
    std::string eventType = cutToOcppLength(type ? type : "", securityTypeMax);
    std::string info = cutToOcppLength(techInfo ? techInfo : "", techInfoMax);
    // FRAME_PREFIX_MAX is added to the payload's size, so a full payload still fits behind the
    // prefix.
    char frame[SECURITY_EVENT_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[SECURITY_EVENT_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("SecurityEventNotification", frame, sizeof frame,
                                       SLOT_SECURITY_EVENT_NOTIFICATION);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddString("type", eventType.c_str());
    jwAddString("timestamp", timestamp);
    jwAddString("techInfo", info.c_str());
    int result = jwClose();
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, ownConnectorId());
}

void parseSecurityEventNotificationResponse(const char *payload)
{
    logAnswer("SecurityEventNotification Message Received :\n", payload);
}
