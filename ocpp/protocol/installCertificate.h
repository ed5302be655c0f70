// InstallCertificate: the central system installs a root certificate of its
// own or of the manufacturer into the store.
#pragma once

#include "requestHandler.h"

int installCertificateRequest(const RequestObject &request, const char *uniqueId);
