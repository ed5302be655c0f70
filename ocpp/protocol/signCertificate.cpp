/*
 * Wraps a certificate signing request in a SignCertificate call and sends it under the own
 * connector id.
 */
#include "signCertificate.h"

#include <vector>

#include "frames/framePrefix.h"
#include "json/jsonWriter.h"

namespace {
enum { SIGN_CERTIFICATE_PAYLOAD = 10000 };
}  // namespace

void signCertificateRequest(const char *csr)
{
    // The two buffers take over 20000 bytes together, so they lie on the heap and not on the
    // thread's stack.
    std::vector<char> frame(SIGN_CERTIFICATE_PAYLOAD + FRAME_PREFIX_MAX);
    std::vector<char> payload(SIGN_CERTIFICATE_PAYLOAD);
    prepareCPInitiatedMessageFirstPart("SignCertificate", frame.data(), frame.size(), SLOT_SIGN_CERTIFICATE);
    jwBeginDocument(payload.data(), static_cast<uint32_t>(payload.size()), JW_OBJECT, 0);
    jwAddString("csr", csr);
    int result = jwClose();
    finishOutgoingFrame(__func__, frame.data(), frame.size(), payload.data(), result, ownConnectorId());
}
