/*
 * Answers central-system requests with CALLRESULT frames whose payload has one member, or none in
 * the case of sendEmptyCallResult. The public builders pass the request's unique id down to
 * sendOneMemberAnswer, plain status answers by way of sendStatusAnswer, and the finished frame
 * goes out through finishOutgoingFrame. The code keeps no state of its own; only
 * remoteStartTransactionResponse changes a shared flag.
 */
#include "callResultResponses.h"

#include <cstdio>
#include <cstring>

#include "config/configStore.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"

namespace {

enum { ANSWER_PAYLOAD = 1024 };
// The values are passed straight to jwBeginDocument as its last argument, so the numbers matter
// and not just the names.
enum AnswerForm { COMPACT = 0, PRETTY = 1 };

// The answer frame, kept by the caller when it wants to log it.
struct AnswerFrame {
    // Large enough for a full payload plus the prefix in front of it.
    char text[ANSWER_PAYLOAD + FRAME_PREFIX_MAX];
};

// A non-null text is sent as a string, otherwise the number is sent: key "listVersion" with a null
// text and 7 gives the member "listVersion" with the value 7. A null status would go out as 0, so
// callers that mean a string must pass one. Returns the result of finishOutgoingFrame, where the
// callers that log take 0 as success.
int sendOneMemberAnswer(const char *builder, const char *uniqueId, const char *key, const char *text, int number,
                        AnswerForm form, AnswerFrame &frame)
{
    char payload[ANSWER_PAYLOAD];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame.text, sizeof frame.text);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, form);
    if (text)
        jwAddString(key, text);
    else
        jwAddInt(key, number);
    int result = jwClose();
    return finishOutgoingFrame(builder, frame.text, sizeof frame.text, payload, result, ownConnectorId());
}

// Drops both the frame and the result, so a failed send is not reported to the builder's caller.
void sendStatusAnswer(const char *builder, const char *uniqueId, const char *status, AnswerForm form)
{
    AnswerFrame frame;
    sendOneMemberAnswer(builder, uniqueId, "status", status, 0, form, frame);
}

}  // namespace

void cancelReservationResponse(const char *uniqueId, const char *status)
{
    // __func__ is evaluated here and not in the helper, so the name passed down is that of the
    // public builder.
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void certificateSignedResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, PRETTY);
}

void changeAvailabilityResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void changeConfigurationResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, PRETTY);
}

void clearCacheResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void clearChargingProfileResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void dataTransferResponse(const char *uniqueId)
{
    sendStatusAnswer(__func__, uniqueId, "Rejected", COMPACT);
}

void deleteCertificateResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, PRETTY);
}

void extendedTriggerMessageResponse(const char *uniqueId, const char *status)
{
    AnswerFrame frame;
    // Calls the inner helper directly to keep the frame, which is logged only if it was finished
    // successfully.
    if (sendOneMemberAnswer(__func__, uniqueId, "status", status, 0, COMPACT, frame) == 0)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "EXTENDED BUFFER: \n\n%s\n", frame.text);
}

void getDiagnosticsResponse(const char *uniqueId, const char *fileName)
{
    AnswerFrame frame;
    sendOneMemberAnswer(__func__, uniqueId, "fileName", fileName, 0, COMPACT, frame);
}

void getLocalListVersionResponse(const char *uniqueId, int listVersion)
{
    AnswerFrame frame;
    // The null text selects the number branch, so a version of 0 is sent as the number 0.
    if (sendOneMemberAnswer(__func__, uniqueId, "listVersion", nullptr, listVersion, COMPACT, frame) == 0)
        printf("DBG:%s()@%d: BUFFER: \n\n%s\n", __func__, __LINE__, frame.text);
}

void installCertificateResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, PRETTY);
}

void remoteStartTransactionResponse(const char *uniqueId, const char *status)
{
    // With the setting off, no Authorize answer is awaited to clear this flag, so it is cleared
    // here whatever the status. With it on, the flag stays set. The lock is released before the
    // answer is sent.
    if (!configWorkingCopy(ConfigKey::AuthorizeRemoteTxRequests)) {
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remote_start_message_received = 0;
    }
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void remoteStopTransactionResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void reserveNowResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void resetResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void sendLocalListResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void setChargingProfileResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void triggerMessageResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void unlockConnectorResponse(const char *uniqueId, const char *status)
{
    sendStatusAnswer(__func__, uniqueId, status, COMPACT);
}

void sendEmptyCallResult(const char *uniqueId)
{
    // The four extra bytes hold the two braces, the closing bracket of the frame and the
    // terminating zero.
    char frame[FRAME_PREFIX_MAX + 4];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame, sizeof frame);
    // No JSON document is opened for the fixed payload, so JWRITE_OK is passed where a writer
    // result would go.
    finishOutgoingFrame(__func__, frame, sizeof frame, "{}", JWRITE_OK, ownConnectorId());
}
