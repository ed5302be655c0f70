/*
 * Installs a root certificate sent by the central system. The handler refreshes the store's view,
 * reads type and text, refuses duplicates and a full store, then writes the certificate to a free
 * slot and checks it there. A certificate that fails is deleted again; one that passes is answered
 * Accepted before the store is rescanned and the bundle rebuilt.
 */
#include "installCertificate.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "certificates/caBundle.h"
#include "certificates/certificateChecks.h"
#include "certificates/certificateStore.h"
#include "certificates/certificateText.h"
#include "frames/ocppTime.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "securityEventNotification.h"

namespace {

const size_t certificateMax = 5499;

bool writeCertificate(const std::string &path, const std::string &pem)
{
    std::ofstream out(path, std::ios::trunc);
    out << pem;
    // Flushing brings a late write error into the stream state before it is tested; a failed open
    // shows there too.
    out.flush();
    return static_cast<bool>(out);
}

// A rejected central-system root is also reported as a security event.
void reject(const char *uniqueId, CertificateKind kind)
{
    installCertificateResponse(uniqueId, "Rejected");
    if (kind != CertificateKind::CentralSystemRoot)
        return;
    char timestamp[TIMESTAMP_TEXT];
    copyCurrentTimestamp(timestamp, sizeof timestamp);
    SecurityEventNotificationRequest("InvalidCentralSystemCertificate", timestamp, "NoInfo");
}

}  // namespace

int installCertificateRequest(const RequestObject &request, const char *uniqueId)
{
    ensureCertificateDirectories();
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Security: Install Certificate Message Received\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Security: Installing new root certificate\n");
    // Scans come before the duplicate and free-slot checks below.
    scanRootCertificates();
    scanManufacturerRootCertificates();
    rebuildManufacturerCaBundle();
    MemberReader members(request);
    std::string type = members.text("certificateType");
    if (!members.ok()) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "InstallCertificate: %s\n", members.error().c_str());
        return CALL_MALFORMED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Security: Certificate Type: %s \n", type.c_str());
    CertificateKind kind;
    if (type == "CentralSystemRootCertificate") {
        kind = CertificateKind::CentralSystemRoot;
    } else if (type == "ManufacturerRootCertificate") {
        kind = CertificateKind::ManufacturerRoot;
    } else {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Security: unknown certificate type\n");
        // No kind is known here, so this answers directly instead of through reject().
        installCertificateResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    std::string pem;
    if (!readCertificateText(members, "certificate", certificateMax, pem)) {
        // Two failures are told apart: a reader error makes the call malformed, while certificate
        // text that is refused gets a Rejected answer.
        if (!members.ok())
            return CALL_MALFORMED;
        reject(uniqueId, kind);
        return CALL_HANDLED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s\n", pem.c_str());
    // Zero means the certificate was found, not that it is missing.
    if (isInstalled(kind, pem) == 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, kind == CertificateKind::CentralSystemRoot
                                                         ? "Security: Central system root cert already exists\n "
                                                         : "Security: MF root cert already exists\n ");
        reject(uniqueId, kind);
        return CALL_HANDLED;
    }
    int slot = nextFreeCertificateSlot(kind);
    // Slot 0 stands for no free slot. A full store says nothing against the certificate, so no
    // security event is raised.
    if (slot == 0) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Security: ROOT CERTIFICATE STORE FULL 10/10 \n");
        installCertificateResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    std::string path = certificateSlotPath(kind, slot);
    // Both checks take a path, so the file must be written first. Evaluation stops at the first
    // failure, and each check passes with exactly 1.
    bool kept = writeCertificate(path, pem) && checkValiditySingleCertificate(path) == 1 &&
                checkCertificateValidityPeriod(path) == 1;
    if (!kept) {
        // Frees the slot and also removes a partly written file.
        unlink(path.c_str());
        reject(uniqueId, kind);
        return CALL_HANDLED;
    }
    installCertificateResponse(uniqueId, "Accepted");
    // The rescan goes before the rebuild, as in the manufacturer steps at the top.
    scanCertificates(kind);
    rebuildBundle(kind);
    return CALL_HANDLED;
}
