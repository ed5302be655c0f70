/*
 * Holds the one set of smart-charging hooks, null until replaced.
 */
#include "smartChargeHooks.h"

namespace {

SmartChargeHooks hooks;

}  // namespace

void setSmartChargeHooks(const SmartChargeHooks &newHooks)
{
    hooks = newHooks;
}

const SmartChargeHooks &smartChargeHooks()
{
    return hooks;
}
