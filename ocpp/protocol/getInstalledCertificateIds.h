// GetInstalledCertificateIds: the central system asks which roots of one kind are installed.
#pragma once

#include "requestHandler.h"

int getInstalledCertificateIdsRequest(const RequestObject &request, const char *uniqueId);
