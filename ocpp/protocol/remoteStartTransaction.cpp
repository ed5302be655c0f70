#include "remoteStartTransaction.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"

namespace {

enum { ID_TAG_MAX = 20, NO_CONNECTOR = -1 };

RemoteStartDecider decider = nullptr;
RemoteStartProfileForwarder forwarder = nullptr;

// What the request asks for, once every member it needs was read.
struct RemoteStart {
    std::string idTag;
    int connectorId = NO_CONNECTOR;
    bool hasProfile = false;  // a chargingProfile came, with its purpose
    std::string purpose;
    std::string error;
};

// The profile may carry a long schedule: its own tokens, as many as it needs.
void readProfile(const MemberReader &members, RemoteStart &start)
{
    std::string text;
    if (!members.written("chargingProfile", text) || text == "null")
        return;
    RequestObject profile;
    if (!tokenizeWholeRequestObject(text.c_str(), profile)) {
        start.error = "chargingProfile is not an object";
        return;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- chargingProfile: %s\n", text.c_str());
    start.hasProfile = true;
    MemberReader profileMembers(profile);
    start.purpose = profileMembers.decodedText("chargingProfilePurpose");
    if (!profileMembers.ok())
        start.error = "chargingProfile: " + profileMembers.error();
}

RemoteStart readRemoteStart(const RequestObject &request)
{
    RemoteStart start;
    MemberReader members(request);
    start.idTag = members.decodedText("idTag");
    std::string written;
    if (members.written("connectorId", written))
        start.connectorId = members.integer("connectorId", INT_MIN, INT_MAX);
    if (!members.ok()) {
        start.error = members.error();
        return start;
    }
    // A cut idTag would be decided as another card.
    if (start.idTag.size() > ID_TAG_MAX) {
        start.error = "idTag longer than 20 characters";
        return start;
    }
    for (char &c : start.idTag)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "upper idtag: %s\n", start.idTag.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", start.connectorId);
    readProfile(members, start);
    return start;
}

// Answered here, not decided: nothing of this request stays in progress.
void endWithoutDecision()
{
    std::lock_guard<std::mutex> hold(stateLock);
    if (transactionState.remote_start_message_received > 0)
        transactionState.remote_start_message_received--;
}

std::string objectText(const RequestObject &request)
{
    const JsonToken &object = request.tokens[0];
    return std::string(request.text + object.start, static_cast<size_t>(object.end - object.start));
}

}  // namespace

void setRemoteStartHandlers(RemoteStartDecider newDecider, RemoteStartProfileForwarder newForwarder)
{
    decider = newDecider;
    forwarder = newForwarder;
}

int remoteStartTransactionRequest(const RequestObject &request, const char *uniqueId)
{
    {
        // Counted before anything is read, as every request of this action is.
        std::lock_guard<std::mutex> hold(stateLock);
        printf("\nremote start message received: %d", transactionState.remote_start_message_received);
        transactionState.remote_start_message_received++;
    }
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Remote Start Transaction Message Received :\n");
    // A profile's schedule may outgrow the dispatcher's token room.
    RequestObject whole;
    const RequestObject *read = &request;
    if (request.count < 1 && tokenizeWholeRequestObject(request.text, whole))
        read = &whole;
    RemoteStart start = readRemoteStart(*read);
    if (!start.error.empty()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RemoteStartTransaction: %s\n", start.error.c_str());
        endWithoutDecision();
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- chargingProfilePurpose: %s\n", start.purpose.c_str());
    if ((start.hasProfile && start.purpose != "TxProfile") || !decider) {
        endWithoutDecision();
        remoteStartTransactionResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    // The service gets only the profile of a start that was accepted.
    if (decider(uniqueId, start.idTag.c_str(), start.connectorId) && start.hasProfile &&
        (!forwarder || forwarder(objectText(*read).c_str()) != 0))
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RemoteStartTransaction: TxProfile not passed to the smart-charging service\n");
    return CALL_HANDLED;
}
