// SendLocalList from the central system: the whole CALL goes to the
// smart-charging service, which keeps the list and whose reply is the answer.
#pragma once

#include "requestHandler.h"

int sendLocalListRequest(const RequestObject &request, const char *uniqueId);
