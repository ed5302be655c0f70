// DeleteCertificate: the central system removes one of its root certificates.
#pragma once

#include "requestHandler.h"

int deleteCertificateRequest(const RequestObject &request, const char *uniqueId);
