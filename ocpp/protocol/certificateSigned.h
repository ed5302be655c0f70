// CertificateSigned: the central system returns the charge point's signed
// certificate, the answer to SignCertificate.
#pragma once

#include "requestHandler.h"

int certificateSignedRequest(const RequestObject &request, const char *uniqueId);
