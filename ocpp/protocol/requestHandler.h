// What every handler of a central-system request looks like: the request
// object as the dispatcher tokenized it and the request's unique id; it
// returns a CentralSystemCallResult.
#pragma once

#include "frames/memberReader.h"

using CentralSystemRequestHandler = int (*)(const RequestObject &request, const char *uniqueId);
