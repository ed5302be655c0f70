#include "centralSystemDispatcher.h"

#include <cstdio>
#include <cstring>

#include "changeConfiguration.h"
#include "getConfiguration.h"
#include "dataTransfer.h"
#include "frames/frameRedaction.h"
#include "logging.h"
#include "ocppJFrameParser.h"

namespace {

using CentralSystemRequestHandler = int (*)(const char *payload, const char *uniqueId);

// Compared exactly, quotes included: an action in another letter case is unknown.
const struct {
    const char *action;
    CentralSystemRequestHandler handler;
} requestHandlers[] = {
    {"\"ChangeConfiguration\"", changeConfigurationRequest},
    {"\"DataTransfer\"", dataTransferRequest},
    {"\"GetConfiguration\"", getConfigurationRequest},
};

}  // namespace

int dispatchCentralSystemCall(const char *action, const char *payload, const char *uniqueId)
{
    printf("PROCESSING CMD\n");
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "CMD: %s\n", action);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "UID: %s\n", uniqueId);
    const char *request = strchr(payload, '{');
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "JSON STRING: %s\n", redactSecrets(request ? request : payload).c_str());
    for (const auto &entry : requestHandlers)
        if (strcmp(action, entry.action) == 0)
            return entry.handler(payload, uniqueId);
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "Unknown Command\n");
    return CALL_UNKNOWN_ACTION;
}

void registerCentralSystemDispatcher()
{
    setCentralSystemCallDispatcher(dispatchCentralSystemCall);
}
