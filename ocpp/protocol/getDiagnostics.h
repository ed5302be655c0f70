// GetDiagnostics: the central system asks for the station's diagnostics
// archive. The smart-charging service makes and uploads it; the answer with
// the file name goes out when the service reports the file ready.
#pragma once

#include <string>

#include "requestHandler.h"

// Asks the service for the diagnostics; 0 when sent. Registered at start-up.
using DiagnosticsStarter = int (*)(const std::string &location, const std::string &startTime,
                                   const std::string &stopTime, const char *uniqueId);
void setDiagnosticsStarter(DiagnosticsStarter starter);

int getDiagnosticsRequest(const RequestObject &request, const char *uniqueId);
