/*
 * Removes the root certificate that the central system names by its hashes and serial number. The
 * request is read in two steps, first the certificateHashData object and then its four text
 * members; a failure in either returns CALL_MALFORMED with nothing deleted. After a deletion the
 * answer goes out first, then the roots are scanned again and the bundle is rebuilt.
 */
#include "deleteCertificate.h"

#include <string>

#include "certificates/caBundle.h"
#include "certificates/certificateStore.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"

int deleteCertificateRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "\nSEC: Delete Certificate Message Received :\n");
    MemberReader members(request);
    std::string written;
    RequestObject hashData;
    if (!readMemberObject(members, "certificateHashData", written, hashData))
        return CALL_MALFORMED;
    MemberReader fields(hashData);
    std::string algorithm = fields.text("hashAlgorithm");
    std::string nameHash = fields.text("issuerNameHash");
    std::string keyHash = fields.text("issuerKeyHash");
    std::string serial = fields.text("serialNumber");
    if (!fields.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "DeleteCertificate: %s\n", fields.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Hash Algorithm  : %s\n", algorithm.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "issuerNameHash  : %s\n", nameHash.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "issuerKeyHash  : %s\n", keyHash.c_str());
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "serialNumber  : %s\n", serial.c_str());
    // Only SHA256 hashes are looked up. Another algorithm, such as SHA384, counts as zero removed
    // and is answered NotFound, not treated as malformed.
    int removed = algorithm == "SHA256" ? deleteRootCertificate(nameHash, keyHash, serial) : 0;
    if (removed == 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "SEC: no certificate matches\n");
        deleteCertificateResponse(uniqueId, "NotFound");
        return CALL_HANDLED;
    }
    deleteCertificateResponse(uniqueId, "Accepted");
    // The deleted root must leave the bundle too, or it stays trusted.
    scanRootCertificates();
    rebuildCaBundle();
    return CALL_HANDLED;
}
