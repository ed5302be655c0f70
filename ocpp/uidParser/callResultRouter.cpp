#include "callResultRouter.h"

#include "authorize.h"
#include "bootNotification.h"
#include "callResultAnswers.h"
#include "diagnosticsStatusNotification.h"
#include "firmwareStatusNotification.h"
#include "heartbeat.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "securityEventNotification.h"

namespace {

using AnswerParser = void (*)(const char *payload);

// Indexed by RequestIdSlot. SignCertificate has none: its outcome arrives as CertificateSigned.
const AnswerParser answerParsers[REQUEST_ID_SLOT_COUNT] = {
    parseAuthorizeResponse,
    parseBootNotificationResponse,
    parseHeartbeatResponse,
    parseMeterValuesResponse,
    parseStartTransactionResponse,
    parseStatusNotificationResponse,
    parseStopTransactionResponse,
    parseDiagnosticsStatusNotificationResponse,
    parseFirmwareStatusNotificationResponse,
    parseSecurityEventNotificationResponse,
    nullptr,
};

}  // namespace

void processCallResultUid(const char *uniqueId, const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "PROCESSING UID \n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "uid: %s\n", uniqueId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON: %s\n", payload);
    int slot = takeRequestIdSlot(uniqueId);
    AnswerParser parser = slot >= 0 ? answerParsers[slot] : nullptr;
    if (parser)
        parser(payload);
    else
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unknown uid\n");
}

void registerCallResultRouter()
{
    setCallResultRouter(processCallResultUid);
}
