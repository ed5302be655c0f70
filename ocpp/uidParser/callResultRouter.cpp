/*
 * Passes the answer object of a CALLRESULT to the parser for the request it answers.
 * processCallResultUid takes the unique id out of the request-id slots and looks the slot up in a
 * table of parsers. The frame parser calls it once registerCallResultRouter has run.
 */
#include "callResultRouter.h"

#include "authorize.h"
#include "bootNotification.h"
#include "diagnosticsStatusNotification.h"
#include "firmwareStatusNotification.h"
#include "heartbeat.h"
#include "logging.h"
#include "meterValues.h"
#include "ocppJFrameParser.h"
#include "securityEventNotification.h"
#include "startTransaction.h"
#include "statusNotification.h"
#include "stopTransaction.h"

namespace {

using AnswerParser = void (*)(const char *payload);

// SignCertificate has none: its outcome arrives as a CertificateSigned request.
const struct {
    // No slot has two rows, so the order of the rows does not matter.
    RequestIdSlot slot;
    AnswerParser parser;
} answerParsers[] = {
    {SLOT_AUTHORIZE, parseAuthorizeResponse},
    {SLOT_BOOT_NOTIFICATION, parseBootNotificationResponse},
    {SLOT_HEARTBEAT, parseHeartbeatResponse},
    {SLOT_METER_VALUES, parseMeterValuesResponse},
    {SLOT_START_TRANSACTION, parseStartTransactionResponse},
    {SLOT_STATUS_NOTIFICATION, parseStatusNotificationResponse},
    {SLOT_STOP_TRANSACTION, parseStopTransactionResponse},
    {SLOT_DIAGNOSTICS_STATUS_NOTIFICATION, parseDiagnosticsStatusNotificationResponse},
    {SLOT_FIRMWARE_STATUS_NOTIFICATION, parseFirmwareStatusNotificationResponse},
    {SLOT_SECURITY_EVENT_NOTIFICATION, parseSecurityEventNotificationResponse},
};

}  // namespace

void processCallResultUid(const char *uniqueId, const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "PROCESSING UID \n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "uid: %s\n", uniqueId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON: %s\n", payload);
    // Taking the id also forgets it, so a repeat of the same answer gets -1 and reaches no parser.
    int slot = takeRequestIdSlot(uniqueId);
    for (const auto &entry : answerParsers)
        if (entry.slot == slot) {
            entry.parser(payload);
            return;
        }
    // Reached for -1 and for a slot without a row, such as SLOT_SIGN_CERTIFICATE.
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unknown uid\n");
}

void registerCallResultRouter()
{
    setCallResultRouter(processCallResultUid);
}
