/*
 * Answers which root certificates of one kind are installed. The request handler maps the
 * certificateType text to a store kind and fetches its list, then the response function writes
 * that list as JSON and completes the frame. An unknown type leaves the list empty, so it is
 * answered like a kind with no certificates.
 */
#include "getInstalledCertificateIds.h"

#include <string>
#include <vector>

#include "certificates/certificateStore.h"
#include "frames/framePrefix.h"
#include "frames/oneMemberAnswers.h"
#include "json/jsonWriter.h"
#include "logging.h"
#include "ocppJFrameParser.h"

namespace {

enum { IDS_PAYLOAD = 10000 };

void getInstalledCertificateIdsResponse(const char *uniqueId, const std::vector<ListedCertificate> &certificates)
{
    // Static, so these large buffers stay off the stack; calls share them and must not overlap.
    // The frame exceeds the payload by FRAME_PREFIX_MAX, leaving room for the prefix written
    // first.
    static char frame[IDS_PAYLOAD + FRAME_PREFIX_MAX];
    static char payload[IDS_PAYLOAD];
    prepareServerInitiatedMessageFirstPart(uniqueId, frame, sizeof frame);
    // The writer calls carry no handle, so no other document may be started before jwClose().
    jwBeginDocument(payload, sizeof payload, JW_OBJECT, 1);
    jwAddString("status", certificates.empty() ? "NotFound" : "Accepted");
    // With no certificates the answer holds just the status, without an empty certificateHashData
    // array.
    if (!certificates.empty()) {
        jwAddArray("certificateHashData");
        for (const ListedCertificate &entry : certificates) {
            jwAddArrayObject();
            jwAddString("hashAlgorithm", "SHA256");
            jwAddString("issuerNameHash", entry.ids.issuerNameHash.c_str());
            jwAddString("issuerKeyHash", entry.ids.issuerKeyHash.c_str());
            jwAddString("serialNumber", entry.ids.serialNumber.c_str());
            // Closes this entry's object; the array stays open for the next one.
            jwEndContainer();
        }
        jwEndContainer();
    }
    int result = jwClose();
    if (finishOutgoingFrame(__func__, frame, sizeof frame, payload, result, ownConnectorId()) == 0)
        logStandard(LOG_COLOUR_INFO, LOG_INFO, "BUFFER: \n\n%s", frame);
}

}  // namespace

int getInstalledCertificateIdsRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetInstalledCertificateIds Message Received :\n");
    MemberReader members(request);
    std::string type = members.text("certificateType");
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "GetInstalledCertificateIds: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    std::vector<ListedCertificate> certificates;
    if (type == "CentralSystemRootCertificate")
        certificates = listedCertificates(CertificateKind::CentralSystemRoot);
    else if (type == "ManufacturerRootCertificate")
        certificates = listedCertificates(CertificateKind::ManufacturerRoot);
    else
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "GetInstalledCertificateIds: unknown type %s\n", type.c_str());
    getInstalledCertificateIdsResponse(uniqueId, certificates);
    return CALL_HANDLED;
}
