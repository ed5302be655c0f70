#include "BusLink.h"

#include <nlohmann/json.hpp>

#include "logging.h"

void BusLink::sendFailsafeCurrent(int current)
{
    sendSetting("failsafeCurrent", current);
}

void BusLink::sendFailsafeTimeout(int timeout)
{
    sendSetting("failsafeTimeout", timeout);
}

void BusLink::sendRegbridgeCurrent(int current)
{
    sendSetting("regbridgeCurrent", current);
}

void BusLink::sendSetting(const char *type, int value)
{
    // nlohmann's default object keeps its members sorted by name, which is
    // the order the agent's other writers use too.
    nlohmann::json message = {{"type", type}, {"data", {{"value", value}}}};
    sendFrame(message.dump());
    logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "sent %s: %d\n", type, value);
}
