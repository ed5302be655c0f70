/*
 * Takes the station out of service or back into it at the central system's request. The handler
 * reads the members and turns the type word into a code; applyAvailabilityChange checks the
 * connector number and picks the direction. Each direction answers first, then reports the status,
 * updates the shared records under stateLock, writes the availability file and tells the bus. An
 * Inoperative that arrives while a session is authorised is only recorded, and applyInoperative
 * does the rest later.
 */
#include "changeAvailability.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

#include "bus/busOutbound.h"
#include "config/configStore.h"
#include "frames/ocppTime.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"
#include "stateFiles/availabilityFile.h"
#include "statusNotification.h"
#include "statusWords.h"

namespace {

enum { BUS_TO_OPERATIVE = 0, BUS_TO_INOPERATIVE = 1 };

void becomeInoperative(const char *uniqueId)
{
    bool authorised;
    {
        // The flag is copied and the lock released at once, because applyInoperative takes
        // stateLock itself and a std::mutex locked twice by one thread would deadlock.
        std::lock_guard<std::mutex> hold(stateLock);
        authorised = transactionState.authorize_flag != 0;
    }
    if (authorised) {
        changeAvailabilityResponse(uniqueId, "Scheduled");
        // Kept across a restart; the connector stays usable until the session ends.
        writeConsoleParameters("0");
        std::lock_guard<std::mutex> hold(stateLock);
        // Memory keeps availability 1 although the file already holds 0, and the bus is not told
        // yet; this flag records that the change is still owed.
        pendingCommandState.inoperativePending = 1;
        connectorState.chargerAvailability = 1;
        return;
    }
    changeAvailabilityResponse(uniqueId, "Accepted");
    applyInoperative();
}

void becomeOperative(const char *uniqueId)
{
    changeAvailabilityResponse(uniqueId, "Accepted");
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    statusNotificationRequest("Available", "NoError", 0, timestamp);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        int pilot = connectorState.pilotState;
        // Pilot state 4, for example, sets availableReported to 1 and stopInProgress to 0, while 3
        // leaves both as they were.
        if (pilot == 2 || pilot == 4 || pilot == 6) {
            transactionState.availableReported = 1;
            transactionState.stopInProgress = 0;
        }
        connectorState.faultReported = 0;
        connectorState.previousPilotState = -1;
        connectorState.chargerAvailability = 1;
        // The later request wins over an Inoperative still waiting for the session's end.
        pendingCommandState.inoperativePending = 0;
    }
    writeConsoleParameters("1");
    uart_message(BUS_CHANGE_AVAILABILITY, BUS_TO_OPERATIVE);
}

}  // namespace

// The caller must not hold stateLock, which is taken here for the one assignment.
void applyInoperative()
{
    // One timestamp serves both notifications, so connectors 0 and 1 report the change at the same
    // moment.
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    statusNotificationRequest("Unavailable", "NoError", 0, timestamp);
    statusNotificationRequest("Unavailable", "NoError", 1, timestamp);
    {
        std::lock_guard<std::mutex> hold(stateLock);
        connectorState.chargerAvailability = 0;
    }
    writeConsoleParameters("0");
    uart_message(BUS_CHANGE_AVAILABILITY, BUS_TO_INOPERATIVE);
}

void applyAvailabilityChange(int connectorId, int code, const char *uniqueId)
{
    int connectors;
    {
        std::lock_guard<std::recursive_mutex> hold(configStoreLock());
        connectors = configWorkingCopy(ConfigKey::NumberOfConnectors);
    }
    // With NumberOfConnectors at 1, ids 0 and 1 pass while -1 and 2 are Rejected. The id serves
    // this check only; the steps that follow are the same for each accepted id.
    if (connectorId < 0 || connectorId > connectors) {
        changeAvailabilityResponse(uniqueId, "Rejected");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unexpected number of connectors \n");
        return;
    }
    if (code == STATUS_INOPERATIVE) {
        becomeInoperative(uniqueId);
    } else if (code == STATUS_OPERATIVE) {
        becomeOperative(uniqueId);
    } else {
        changeAvailabilityResponse(uniqueId, "Rejected");
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unable to parse availability type\n");
    }
}

int changeAvailabilityRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Change Availability Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    MemberReader members(request);
    int connectorId = members.integer("connectorId", INT_MIN, INT_MAX);
    std::string type = members.decodedText("type");
    // One check after both reads is enough, as the reader remembers a failure. A malformed request
    // gets no answer here, only the return code, whereas a readable type that is neither Operative
    // nor Inoperative is answered Rejected.
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "ChangeAvailability without connectorId and type: %s\n",
                    members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- connectorId: %d\n", connectorId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "- type: %s\n", type.c_str());
    updateTimestamp();
    applyAvailabilityChange(connectorId, statusWordToCode(type.c_str()), uniqueId);
    return CALL_HANDLED;
}
