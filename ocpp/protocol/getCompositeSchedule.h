// GetCompositeSchedule from the central system: the smart-charging service
// computes the schedule, and its reply is the answer.
#pragma once

#include "requestHandler.h"

int getCompositeScheduleRequest(const RequestObject &request, const char *uniqueId);
