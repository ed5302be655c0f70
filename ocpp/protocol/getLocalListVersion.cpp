#include "getLocalListVersion.h"

#include <cstdint>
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
    long long version = 0;
    if (isLocalListVersionFileExist() && !(hooks.localListEmpty && hooks.localListEmpty()))
        version = readLocalListVersion();
    // A version the answer cannot carry would reach the central system wrapped
    // or as "not supported" (-1): 0 makes it send the whole list again.
    if (version < 0 || version > INT32_MAX) {
        logStandard(LOG_COLOUR_ERR, LOG_ERR, "local list version %lld is none a list can have, answered 0\n", version);
        version = 0;
    }
    getLocalListVersionResponse(uniqueId, static_cast<int>(version));
    return CALL_HANDLED;
}
