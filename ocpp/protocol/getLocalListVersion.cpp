#include "getLocalListVersion.h"

#include <cstdio>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "smartChargeHooks.h"
#include "stateFiles/localListVersionFile.h"

int getLocalListVersionRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "GetLocalListVersion Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    if (!requestObjectReadable(request, "GetLocalListVersion"))
        return CALL_MALFORMED;
    const SmartChargeHooks &hooks = smartChargeHooks();
    long version = 0;
    if (isLocalListVersionFileExist() && !(hooks.localListEmpty && hooks.localListEmpty()))
        version = readLocalListVersion();
    getLocalListVersionResponse(uniqueId, static_cast<int>(version));
    return CALL_HANDLED;
}
