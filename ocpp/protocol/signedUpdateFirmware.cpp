/*
 * Checks a signed firmware request step by step and starts the update once its members, signature
 * length and signing certificate have passed. Members that cannot be read make the call malformed;
 * values that are read but not acceptable are answered Rejected, or InvalidCertificate for the
 * certificate. The signature is just measured here and travels on in the FirmwareRequest.
 */
#include "signedUpdateFirmware.h"

#include <fstream>
#include <unistd.h>

#include "certificates/certificateChecks.h"
#include "certificates/certificateText.h"
#include "firmware/firmwareRequestMembers.h"
#include "firmwareStatusNotification.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "station/stationPaths.h"

namespace {

const size_t certificateMax = 5499;
const size_t signatureMax = 799;

// The signing certificate must lead to a manufacturer root of the store and be valid now.
bool signingCertificateTrusted(const std::string &pem)
{
    std::string path = firmwareCertificatePath();
    {
        // The inner block closes the file before the check reads it by path. A failed flush, as on
        // a full disk, counts as not trusted.
        std::ofstream out(path, std::ios::trunc);
        out << pem;
        if (!out.flush())
            return false;
    }
    return verifyCertificateWithCa(sslPath("etcsslcerts/mf-ca-certificates.crt"), path) == 1;
}

}  // namespace

int signedUpdateFirmwareRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Signed Firmware Update Message Received :\n");
    MemberReader members(request);
    std::string written;
    RequestObject firmwareObject;
    if (!readMemberObject(members, "firmware", written, firmwareObject))
        return CALL_MALFORMED;
    MemberReader fields(firmwareObject);
    FirmwareRequest firmware;
    FirmwareSchedule schedule;
    std::string pem;
    firmware.signedUpdate = true;
    firmware.signature = fields.text("signature");
    if (!readFirmwareMembers(fields, "retrieveDateTime", members, firmware, schedule) ||
        !readCertificateText(fields, "signingCertificate", certificateMax, pem)) {
        // Both readers are asked because readFirmwareMembers reads from both. If neither holds an
        // error, the request was readable and gets an answer.
        if (!fields.ok() || !members.ok())
            return CALL_MALFORMED;
        signedUpdateFirmwareResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    // Lengths from 1 to 799 pass; 800 is refused.
    if (firmware.signature.empty() || firmware.signature.size() > signatureMax) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SignedUpdateFirmware: signature empty or too long\n");
        signedUpdateFirmwareResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    if (!signingCertificateTrusted(pem)) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "SignedUpdateFirmware: signing certificate not trusted\n");
        // The refused certificate is removed from the path; an accepted one stays there.
        unlink(firmwareCertificatePath().c_str());
        signedUpdateFirmwareResponse(uniqueId, "InvalidCertificate");
        return CALL_HANDLED;
    }
    startFirmwareRequest(firmware, schedule.retries, schedule.retryInterval);
    // Answered before the Downloading status is requested, so the status follows the acceptance.
    signedUpdateFirmwareResponse(uniqueId, "Accepted");
    firmwareStatusNotificationRequest("Downloading");
    return CALL_HANDLED;
}
