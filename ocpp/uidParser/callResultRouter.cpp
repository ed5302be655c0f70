#include <mutex>

#include "callResultAnswers.h"
#include "startTransaction.h"
#include "stopTransaction.h"
#include "config/configStore.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "records/records.h"

void processCallResultUid(const char *uniqueId, const char *payload)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "PROCESSING UID \n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "uid: %s\n", uniqueId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON: %s\n", payload);
    switch (takeRequestIdSlot(uniqueId)) {
    case SLOT_AUTHORIZE:
        if (configWorkingCopy(ConfigKey::AuthorizeRemoteTxRequests)) {
            std::lock_guard<std::mutex> hold(stateLock);
            transactionState.remote_start_message_received = 0;
        }
        parseAuthorizeResponse(payload);
        break;
    case SLOT_BOOT_NOTIFICATION:
        parseBootNotificationResponse(payload);
        break;
    case SLOT_HEARTBEAT: {
        {
            std::lock_guard<std::mutex> hold(stateLock);
            bootHeartbeatState.heartbeatFailures = 0;
        }
        parseHeartbeatResponse(payload);
        break;
    }
    case SLOT_METER_VALUES:
        parseMeterValuesResponse(payload);
        break;
    case SLOT_START_TRANSACTION:
        parseStartTransactionResponse(payload);
        break;
    case SLOT_STATUS_NOTIFICATION:
        parseStatusNotificationResponse(payload);
        break;
    case SLOT_STOP_TRANSACTION:
        parseStopTransactionResponse(payload);
        break;
    case SLOT_DIAGNOSTICS_STATUS_NOTIFICATION:
        parseDiagnosticsStatusNotificationResponse(payload);
        break;
    case SLOT_FIRMWARE_STATUS_NOTIFICATION:
        parseFirmwareStatusNotificationResponse(payload);
        break;
    case SLOT_SECURITY_EVENT_NOTIFICATION:
        parseSecurityEventNotificationResponse(payload);
        break;
    default:
        // Also the answer to SignCertificate, whose outcome arrives as CertificateSigned.
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unknown uid\n");
        break;
    }
}
