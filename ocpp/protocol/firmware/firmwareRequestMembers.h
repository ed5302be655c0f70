// The members both firmware requests share, read alike.
#pragma once

#include <string>

#include "firmware/firmwareRequest.h"
#include "frames/memberReader.h"

struct FirmwareSchedule {
    int retries = 0;
    int retryInterval = 0;
};

// location (JSON-decoded) and the date member dateKey from fields, retries
// and retryInterval (optional, 0 when absent) from members. False, logged,
// when one is missing, of the wrong type or the date is not a date.
bool readFirmwareMembers(MemberReader &fields, const char *dateKey, MemberReader &members, FirmwareRequest &request,
                         FirmwareSchedule &schedule);
