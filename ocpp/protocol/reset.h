// Reset from the central system: accepted Hard or Soft, the supervisor
// carries it out after its countdown.
#pragma once

#include "requestHandler.h"

int resetRequest(const RequestObject &request, const char *uniqueId);

// Answers the request (to uniqueId) by the type's StatusWordCode; an accepted
// reset stops a running session's charging with its own stop reason.
void applyReset(int code, const char *uniqueId);

// Starts the supervisor's countdown (above this layer); registered at
// start-up, nothing is counted down before that.
using ResetAcceptor = void (*)(bool hard);
void setResetAcceptor(ResetAcceptor acceptor);
