/*
 * Finds the handler for a central-system request by its quoted action name and runs it.
 * dispatchCentralSystemCall cuts the request object's text out of the payload, scans the table for
 * the action, tokenizes the object and returns the handler's result unchanged. The frame parser
 * turns CALL_UNKNOWN_ACTION and CALL_MALFORMED into a CALLERROR, so the dispatcher itself sends
 * nothing. registerCentralSystemDispatcher has to run before the first request, or the parser
 * treats its action as unknown.
 */
#include "centralSystemDispatcher.h"

#include <cstdio>
#include <cstring>

#include "certificateSigned.h"
#include "changeAvailability.h"
#include "changeConfiguration.h"
#include "deleteCertificate.h"
#include "getDiagnostics.h"
#include "getInstalledCertificateIds.h"
#include "installCertificate.h"
#include "signedUpdateFirmware.h"
#include "updateFirmware.h"
#include "reset.h"
#include "unlockConnector.h"
#include "remoteStartTransaction.h"
#include "remoteStopTransaction.h"
#include "triggerMessage.h"
#include "extendedTriggerMessage.h"
#include "getConfiguration.h"
#include "dataTransfer.h"
#include "clearCache.h"
#include "cancelReservation.h"
#include "reserveNow.h"
#include "getLocalListVersion.h"
#include "sendLocalList.h"
#include "setChargingProfile.h"
#include "clearChargingProfile.h"
#include "getCompositeSchedule.h"
#include "link/frameRedaction.h"
#include "frames/memberReader.h"
#include "logging.h"
#include "ocppJFrameParser.h"

namespace {

// The payload goes on after the action's closing quote with the separator
// the frame parser checked (blanks and one comma), then the request object.
const char *requestObjectText(const char *action, const char *payload)
{
    size_t actionLength = strlen(action);
    // The action has both quotes while the payload lacks the opening one, so the payload must hold
    // at least actionLength - 1 bytes. This test keeps the pointer below from passing the
    // payload's end.
    if (actionLength < 2 || strlen(payload) < actionLength - 1)
        return "";
    // "Reset" with its quotes is 7 long: 6 bytes skip the name and its closing quote, and the loop
    // then skips the comma up to the brace. The result points into payload and is valid only as
    // long as that is.
    const char *text = payload + actionLength - 1;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == ',')
        text++;
    return text;
}

// Compared exactly, quotes included: an action in another letter case is unknown.
const struct {
    // Unique in the table, as the scan stops at the first match.
    const char *action;
    CentralSystemRequestHandler handler;
} requestHandlers[] = {
    {"\"SendLocalList\"", sendLocalListRequest},
    {"\"ChangeAvailability\"", changeAvailabilityRequest},
    {"\"ChangeConfiguration\"", changeConfigurationRequest},
    {"\"DataTransfer\"", dataTransferRequest},
    {"\"GetConfiguration\"", getConfigurationRequest},
    {"\"RemoteStartTransaction\"", remoteStartTransactionRequest},
    {"\"RemoteStopTransaction\"", remoteStopTransactionRequest},
    {"\"Reset\"", resetRequest},
    {"\"SignedUpdateFirmware\"", signedUpdateFirmwareRequest},
    {"\"UpdateFirmware\"", updateFirmwareRequest},
    {"\"UnlockConnector\"", unlockConnectorRequest},
    {"\"GetDiagnostics\"", getDiagnosticsRequest},
    {"\"GetLocalListVersion\"", getLocalListVersionRequest},
    {"\"ClearCache\"", clearCacheRequest},
    {"\"CancelReservation\"", cancelReservationRequest},
    {"\"ReserveNow\"", reserveNowRequest},
    {"\"SetChargingProfile\"", setChargingProfileRequest},
    {"\"ClearChargingProfile\"", clearChargingProfileRequest},
    {"\"GetCompositeSchedule\"", getCompositeScheduleRequest},
    {"\"TriggerMessage\"", triggerMessageRequest},
    {"\"ExtendedTriggerMessage\"", extendedTriggerMessageRequest},
    {"\"CertificateSigned\"", certificateSignedRequest},
    {"\"DeleteCertificate\"", deleteCertificateRequest},
    {"\"InstallCertificate\"", installCertificateRequest},
    {"\"GetInstalledCertificateIds\"", getInstalledCertificateIdsRequest},
};

}  // namespace

int dispatchCentralSystemCall(const char *action, const char *payload, const char *uniqueId)
{
    printf("PROCESSING CMD\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CMD: %s\n", action);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "UID: %s\n", uniqueId);
    const char *objectText = requestObjectText(action, payload);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON STRING: %s\n", redactSecrets(objectText).c_str());
    for (const auto &entry : requestHandlers) {
        if (strcmp(action, entry.action) != 0)
            continue;
        // An unreadable object reaches the handler too: its reader reports it.
        RequestObject request;
        // Done only after a match, so an unknown action costs no tokenizing.
        tokenizeRequestObject(objectText, request);
        return entry.handler(request, uniqueId);
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unknown Command\n");
    return CALL_UNKNOWN_ACTION;
}

void registerCentralSystemDispatcher()
{
    // Replaces whichever dispatcher was set before.
    setCentralSystemCallDispatcher(dispatchCentralSystemCall);
}
