#include "authorizeRequest.h"

#include <string>

#include "frames/framePrefix.h"
#include "json/jsonWriter.h"
#include "records/records.h"

namespace {
enum { AUTHORIZE_PAYLOAD = 128 };
const size_t idTagMax = 20;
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
