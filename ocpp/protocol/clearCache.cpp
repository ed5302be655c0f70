#include "clearCache.h"

#include <cstdio>

#include "frames/oneMemberAnswers.h"
#include "logging.h"
#include "ocppJFrameParser.h"
#include "stores/authorizationCacheStore.h"

int clearCacheRequest(const RequestObject &request, const char *uniqueId)
{
    printf("--> JSON PARSER <--\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Clear Cache Message Received :\n");
    printf("remote id: %s\n", uniqueId);
    if (!requestObjectReadable(request, "ClearCache"))
        return CALL_MALFORMED;
    // A cache that could not be emptied would still let old cards in.
    clearCacheResponse(uniqueId, clearAuthorizationCache() ? "Accepted" : "Rejected");
    return CALL_HANDLED;
}
