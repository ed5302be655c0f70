// CancelReservation from the central system: only the active reservation's own
// id ends it.
#pragma once

#include "requestHandler.h"

int cancelReservationRequest(const RequestObject &request, const char *uniqueId);
