/*
 * Decides on charging profiles from the central system and builds charging limits for slave
 * connectors. An incoming request is tokenized again, read into a ChargingProfile, judged by
 * applyChargingProfile and, if taken, forwarded. The overload with a limit works the other way and
 * queues a small message for a slave connector. Transaction state is copied under stateLock, which
 * is released before anything is logged or forwarded.
 */
#include "setChargingProfile.h"

#include <climits>
#include <cstdio>
#include <mutex>

#include "frames/framePrefix.h"
#include "frames/oneMemberAnswers.h"
#include "json/jsonWriter.h"
#include "link/senderRingBuffer.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"

namespace {

enum { SLAVE_PROFILE_PAYLOAD = 128 };

// Connector 0 means the whole station in OCPP, so a profile for it covers the own connector too.
bool forOwnConnectorOrStation(int connectorId)
{
    return connectorId == 0 || connectorId == ownConnectorId();
}

// A TxProfile belongs to the transaction that runs while the vehicle charges.
bool takesTxProfile(const ChargingProfile &profile)
{
    int running;
    int pilot = connectorState.pilotState.load();
    bool authorised;
    {
        // The id and the authorisation are copied under one lock, so both belong to the same
        // moment.
        std::lock_guard<std::mutex> hold(stateLock);
        running = transactionState.starttransaction_transactionId;
        authorised = transactionState.authorize_flag == 1;
    }
    // A profile without a transaction id counts as 0, which the test below refuses. With 17
    // running, a profile naming 17 goes on to the pilot check, while one naming 18 is refused.
    int transactionId = profile.transactionIdGiven ? profile.transactionId : 0;
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "starttransaction_transactionId: %ld\n", static_cast<long>(running));
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "set_charging_profile_transactionId_int: %d\n", transactionId);
    // No transaction runs while the id is -1, so only an id above 0 can match.
    if (transactionId <= 0 || transactionId != running) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "transaction id is wrong\n");
        return false;
    }
    // Pilot values 5 and 3 are enough by themselves; 4 and 2 count only with an authorised
    // session, so 4 with authorize_flag 0 is refused.
    if (!(pilot == 5 || pilot == 3 || ((pilot == 4 || pilot == 2) && authorised))) {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Not Charging\n");
        return false;
    }
    return true;
}

}  // namespace

bool applyChargingProfile(int connectorId, const ChargingProfile &profile)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "set charging profile conn id: %d\n", connectorId);
    bool accepted;
    // The purpose is compared exactly, including case; any other spelling ends in the last branch
    // and is refused.
    if (profile.purpose == "TxProfile") {
        accepted = takesTxProfile(profile) && forOwnConnectorOrStation(connectorId);
    } else if (profile.purpose == "TxDefaultProfile") {
        accepted = forOwnConnectorOrStation(connectorId);
    } else if (profile.purpose == "ChargePointMaxProfile") {
        accepted = connectorId == 0;
    } else {
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Any reason\n");
        return false;
    }
    if (!accepted)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s for connector %d refused\n", profile.purpose.c_str(), connectorId);
    return accepted;
}

int setChargingProfileRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "SetChargingProfile Message Received : %s\n", request.text);
    printf("remote id: %s\n", uniqueId);
    // Read again whole: the periods of a profile outgrow the dispatcher's token room.
    RequestObject whole;
    tokenizeWholeObject(request.text, whole);
    MemberReader members(whole);
    int connectorId = members.integer("connectorId", 0, INT_MAX);
    ChargingProfile profile;
    // Starts as the members' own error: a bad connectorId skips readChargingProfile, and this text
    // is then what gets logged.
    std::string error = members.error();
    if (!members.ok() || !readChargingProfile(whole, "csChargingProfiles", profile, error)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SetChargingProfile: %s\n", error.c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Conn Id= %d\n", connectorId);
    if (profile.transactionIdGiven)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "starttransaction_transactionId atoi: %ld\n",
                    static_cast<long>(profile.transactionId));
    // Decided first: a refused profile never reaches the service.
    bool accepted = applyChargingProfile(connectorId, profile) &&
                    forwardAcceptedProfile(SmartForward::ChargingProfile, request.text, profile);
    // A profile that passed the decision is still answered Rejected when forwardAcceptedProfile
    // returns false.
    setChargingProfileResponse(uniqueId, accepted ? "Accepted" : "Rejected");
    return CALL_HANDLED;
}

void setChargingProfileRequest(int connectorId, int limit)
{
    // Checked before the frame is begun, so a wrong connector number queues nothing.
    if (!isSlaveConnector(connectorId)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "Slave charging limit for connector %d not built: no slave connector\n",
                    connectorId);
        return;
    }
    char frame[SLAVE_PROFILE_PAYLOAD + FRAME_PREFIX_MAX];
    char payload[SLAVE_PROFILE_PAYLOAD];
    prepareCPInitiatedMessageFirstPart("SetChargingProfile", frame, sizeof frame, NO_REQUEST_ID_SLOT);
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 0);
    jwAddInt("connectorId", connectorId);
    jwAddInt("limit", limit);
    int result = jwClose();
    // Queued for the slave connector, so it leaves on the connector-group link.
    finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, connectorId);
}
