/*
 * Builds and queues the CALLRESULT frames whose payload is one member or an empty object. A named
 * answer picks a row of answerRows by its enum value; sendAnswer then writes the frame prefix and
 * the payload into separate buffers and hands both to finishOutgoingFrame. Frames are stack
 * buffers of the calling function, so only the JSON writer and the lock-guarded transaction state
 * are shared.
 */
#include "frames/oneMemberAnswers.h"

#include <cstdio>
#include <mutex>

#include "config/configStore.h"
#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "records/records.h"

namespace {

enum { ANSWER_PAYLOAD = 1024 };
enum AnswerLayout { COMPACT = 0, PRETTY = 1 };

struct AnswerRow {
    const char *builder;  // names the answer in log lines
    const char *member;
    AnswerLayout layout;
    bool logged;          // the queued frame is logged too
};

// In the order of OneMemberAnswer.
const AnswerRow answerRows[] = {
    {"cancelReservationResponse", "status", COMPACT, false},
    {"certificateSignedResponse", "status", PRETTY, false},
    {"changeAvailabilityResponse", "status", COMPACT, false},
    {"changeConfigurationResponse", "status", PRETTY, false},
    {"clearCacheResponse", "status", COMPACT, false},
    {"clearChargingProfileResponse", "status", COMPACT, false},
    {"dataTransferResponse", "status", COMPACT, false},
    {"deleteCertificateResponse", "status", PRETTY, false},
    {"extendedTriggerMessageResponse", "status", COMPACT, true},
    {"getCompositeScheduleResponse", "status", COMPACT, false},
    {"getDiagnosticsResponse", "fileName", COMPACT, false},
    {"installCertificateResponse", "status", PRETTY, false},
    {"remoteStartTransactionResponse", "status", COMPACT, false},
    {"remoteStopTransactionResponse", "status", COMPACT, false},
    {"reserveNowResponse", "status", COMPACT, false},
    {"resetResponse", "status", COMPACT, false},
    {"sendLocalListResponse", "status", COMPACT, false},
    {"setChargingProfileResponse", "status", COMPACT, false},
    {"signedUpdateFirmwareResponse", "status", COMPACT, false},
    {"triggerMessageResponse", "status", COMPACT, false},
    {"unlockConnectorResponse", "status", COMPACT, false},
};
// UnlockConnector is the last enumerator with value 20, so 21 rows are required. The check catches
// a missing row but not two swapped ones, so a new answer needs its row at the enumerator's
// position.
static_assert(sizeof answerRows / sizeof answerRows[0] == static_cast<size_t>(OneMemberAnswer::UnlockConnector) + 1,
              "one row per answer");

// text is written as a string; without text the number is written.
int sendAnswer(const char *builder, const char *uniqueId, const char *member, const char *text, int number,
               AnswerLayout layout, char *frame, size_t frameSize)
{
    char payload[ANSWER_PAYLOAD];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame, frameSize);
    // The jw calls name no document, so everything up to jwClose goes into this one; an early
    // return in between would leave it open.
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, layout);
    if (text)
        jwAddString(member, text);
    else
        jwAddInt(member, number);
    // The writer's result travels with the payload, letting finishOutgoingFrame see whether the
    // text was completed.
    int result = jwClose();
    return finishOutgoingFrame(builder, frame, frameSize, payload, result, ownConnectorId());
}

}  // namespace

// The enum value is the row index. A null text would select the number branch and send 0.
int sendOneMemberAnswer(OneMemberAnswer answer, const char *uniqueId, const char *text)
{
    const AnswerRow &row = answerRows[static_cast<size_t>(answer)];
    char frame[ANSWER_PAYLOAD + FRAME_PREFIX_MAX];
    int result = sendAnswer(row.builder, uniqueId, row.member, text, 0, row.layout, frame, sizeof frame);
    if (result == 0 && row.logged)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "EXTENDED BUFFER: \n\n%s\n", frame);
    return result;
}

void remoteStartTransactionResponse(const char *uniqueId, const char *status)
{
    if (!configWorkingCopy(ConfigKey::AuthorizeRemoteTxRequests)) {
        // The braces release stateLock before the answer is built and queued.
        std::lock_guard<std::mutex> hold(stateLock);
        transactionState.remote_start_message_received = 0;
    }
    sendOneMemberAnswer(OneMemberAnswer::RemoteStartTransaction, uniqueId, status);
}

void getLocalListVersionResponse(const char *uniqueId, int listVersion)
{
    char frame[ANSWER_PAYLOAD + FRAME_PREFIX_MAX];
    if (sendAnswer(__func__, uniqueId, "listVersion", nullptr, listVersion, COMPACT, frame, sizeof frame) == 0)
        printf("DBG:%s()@%d: BUFFER: \n\n%s\n", __func__, __LINE__, frame);
}

void sendEmptyCallResult(const char *uniqueId)
{
    // Four bytes beyond the prefix hold the two braces, the closing bracket of the frame and the
    // terminating null.
    char frame[FRAME_PREFIX_MAX + 4];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame, sizeof frame);
    finishOutgoingFrame(__func__, frame, sizeof frame, "{}", JWRITE_OK, ownConnectorId());
}
