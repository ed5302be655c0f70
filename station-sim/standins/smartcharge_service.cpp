/*
 * Runs the router without a handler, so incoming frames are logged but get no reply.
 */
#include "smartcharge_service.h"

namespace standins {

SmartChargeService::SmartChargeService(std::string address) : router_("smartcharge", std::move(address)) {}

void SmartChargeService::start() { router_.start(nullptr); }

void SmartChargeService::stop() { router_.stop(); }

}  // namespace standins
