#include "authorize.h"

#include <atomic>
#include <mutex>
#include <string>

#include "config/configStore.h"
#include "frames/answerMembers.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"
#include "statusWords.h"

namespace {
enum { AUTHORIZE_PAYLOAD = 128 };
const size_t idTagMax = 20;
std::atomic<AuthorizeStatusHandler> statusHandler{nullptr};
}  // namespace

void authorizeRequest(const char *idTag)
{
    std::string tag = cutToOcppLength(idTag ? idTag : "", idTagMax);
    char frame[AUTHORIZE_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[AUTHORIZE_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("Authorize", frame, sizeof frame, SLOT_AUTHORIZE);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddString("idTag", tag.c_str());
    int result = jwClose();
    if (finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, ownConnectorId()) != 0)
        return;
    // The supervisor resends this very frame, same id, until an answer comes.
    std::lock_guard<std::mutex> hold(stateLock);
    copyText(transactionState.authorizeFrame, frame);
    transactionState.authorizeAwaitingAnswer = 1;
    // The resends count from this card's Authorize, not from an earlier one.
    transactionState.authorizeResendTimer = 0;
    transactionState.authorizeResendCount = 0;
}

void parseAuthorizeResponse(const char *payload)
{
    if (configWorkingCopy(ConfigKey::AuthorizeRemoteTxRequests)) {
        // The remote start that asked for this Authorize is answered now.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remote_start_message_received = 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Authorization Message Received :\n");
    {
        // Stops the supervisor's resending.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.authorizeAwaitingAnswer = 0;
        transactionState.authorizeResendTimer = 0;
        transactionState.authorizeResendCount = 0;
        transactionState.remoteStartDeciding = 0;  // a remote start's Authorize is answered
    }
    AnswerMembers members;
    readAnswerMembers(payload, members);
    char status[16];
    if (!answerMember(members, "status", status, sizeof status))
        return;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- Status: %s\n", status);
    AuthorizeStatusHandler handler = statusHandler;
    if (handler)
        handler(statusWordToCode(status));
}

void setAuthorizeStatusHandler(AuthorizeStatusHandler handler)
{
    statusHandler = handler;
}
