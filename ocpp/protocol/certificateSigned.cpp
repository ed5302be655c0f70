/*
 * Takes the signed certificate chain from the request, stores it as CP_RSA_new.pem and keeps that
 * file only if both checks pass. The checks work on files, so the chain has to be on disk before
 * they run. A chain that is empty, too long or badly escaped is answered with Rejected, while an
 * unreadable request returns CALL_MALFORMED.
 */
#include "certificateSigned.h"

#include <fstream>
#include <string>
#include <unistd.h>

#include "certificates/certificateChecks.h"
#include "certificates/certificateText.h"
#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "station/stationPaths.h"

namespace {
const size_t chainMax = 10000;
}  // namespace

int certificateSignedRequest(const RequestObject &request, const char *uniqueId)
{
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Security: Certificate Signed Message Received :\n");
    MemberReader members(request);
    std::string chain;
    if (!readCertificateText(members, "certificateChain", chainMax, chain)) {
        if (!members.ok())
            return CALL_MALFORMED;
        certificateSignedResponse(uniqueId, "Rejected");
        return CALL_HANDLED;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "%s\n", chain.c_str());
    std::string path = sslPath("CP_RSA_new.pem");
    {
        // The inner block closes the stream, so the whole chain is written out before the checks
        // open the same path.
        std::ofstream out(path, std::ios::trunc);
        out << chain;
    }
    // The chain must lead to our CA and carry the key of our last signing request.
    bool verified = verifyCertificateWithCa(sslPath("RootCA_RSA.pem"), path) == 1 &&
                    certificateMatchesKey(path, sslPath("cpcertpriv.key"), sslPath("password.txt")) == 1;
    if (!verified) {
        logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "Security: signed certificate rejected\n");
        unlink(path.c_str());
    }
    certificateSignedResponse(uniqueId, verified ? "Accepted" : "Rejected");
    return CALL_HANDLED;
}
