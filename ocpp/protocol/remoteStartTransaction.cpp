#include "remoteStartTransaction.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include "chargingProfile.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"

namespace {

enum { ID_TAG_MAX = 20, NO_CONNECTOR = -1 };

RemoteStartDecider decider = nullptr;

// What the request asks for, once every member it needs was read.
struct RemoteStart {
    std::string idTag;
    int connectorId = NO_CONNECTOR;
    bool hasProfile = false;
    ChargingProfile profile;
    std::string error;
};

// request is tokenized whole: a profile's periods outgrow the dispatcher's token room.
RemoteStart readRemoteStart(const RequestObject &request)
{
    RemoteStart start;
    MemberReader members(request);
    start.idTag = members.decodedText("idTag");
    if (members.has("connectorId"))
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
    std::string written;
    start.hasProfile = members.written("chargingProfile", written) && written != "null";
    if (start.hasProfile && !readChargingProfile(request, "chargingProfile", start.profile, start.error))
        start.error = "chargingProfile: " + start.error;
    return start;
}

// Answered here, not decided: nothing of this request stays in progress.
void endWithoutDecision()
{
    std::lock_guard<std::mutex> hold(stateLock);
    if (transactionState.remote_start_message_received > 0)
        transactionState.remote_start_message_received--;
}

}  // namespace

void setRemoteStartDecider(RemoteStartDecider newDecider)
{
    decider = newDecider;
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
    RequestObject whole;
    tokenizeWholeObject(request.text, whole);
    RemoteStart start = readRemoteStart(whole);
    if (!start.error.empty()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "RemoteStartTransaction: %s\n", start.error.c_str());
        endWithoutDecision();
        return CALL_MALFORMED;
    }
    if (start.hasProfile)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "- chargingProfilePurpose: %s\n", start.profile.purpose.c_str());
    if ((start.hasProfile && start.profile.purpose != "TxProfile") || !decider) {
        endWithoutDecision();
        remoteStartTransactionResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    // Decided first: only the profile of an accepted start reaches the service
    // and sets the current limit.
    if (decider(uniqueId, start.idTag.c_str(), start.connectorId) && start.hasProfile)
        forwardAcceptedProfile(SmartForward::RemoteStartProfile, request.text, start.profile);
    return CALL_HANDLED;
}
