/*
 * Once a second, works out the energy and duration of the running session from the shared charge
 * point data and hands both to the Modbus controller, skipping a stopped session.
 */
#include <chrono>
#include <thread>

#include "ChargeStation.h"

void ChargeStation::updateSessionProgress(std::time_t now)
{
    int64_t energy;
    int64_t duration;
    {
        // Both differences are taken from one locked view; the lock ends before the setters run.
        std::lock_guard<std::mutex> lock(modbus_->registerLock());
        const ChargePointData &point = chargePoint_;
        if (point.sessionStatus == SESSION_STOPPED)
            return;
        energy = point.meterTotal() - point.initialEnergy;
        duration = static_cast<int64_t>(now) - point.startTime;
    }
    modbus_->setSessionEnergy(energy);
    modbus_->setSessionDuration(duration);
}

void ChargeStation::trackSessionProgress()
{
    for (;;) {
        updateSessionProgress(std::time(nullptr));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
