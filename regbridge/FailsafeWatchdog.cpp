#include <cmath>

#include "ChargeStation.h"
#include "logging.h"

namespace {
constexpr int32_t SHORTEST_TIMEOUT = 5;
constexpr int32_t SHORT_TIMEOUT_PERIOD = 3;

int32_t checkPeriodFor(int32_t failsafeTimeout)
{
    if (failsafeTimeout < SHORTEST_TIMEOUT)
        return SHORT_TIMEOUT_PERIOD;
    return static_cast<int32_t>(std::lround(static_cast<float>(failsafeTimeout) * 0.5f));
}
}

// The caller holds the register lock.
void ChargeStation::refreshCheckPeriod()
{
    int32_t timeout = chargePoint_.failsafeTimeout;
    int32_t period = checkPeriodFor(timeout);
    if (timeout < SHORTEST_TIMEOUT) {
        chargePoint_.failsafeCheckPeriod = period;
        return;
    }
    if (period != chargePoint_.failsafeCheckPeriod || !periodLogged_) {
        chargePoint_.failsafeCheckPeriod = period;
        periodLogged_ = true;
        logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "failsafe check period: %d\n", period);
    }
}

void ChargeStation::checkFailsafe()
{
    int32_t failsafeCurrent;
    int32_t regbridgeCurrent;
    {
        std::lock_guard<std::mutex> lock(modbus_->registerLock());
        refreshCheckPeriod();
        failsafeCurrent = chargePoint_.failsafeCurrent;
        regbridgeCurrent = chargePoint_.regbridgeCurrent;
    }
    if (modbus_->takeAliveWord() != 0) {
        missedCheck_ = 0;
        return;
    }
    if (missedCheck_ == 0) {
        missedCheck_ = 1;
        return;
    }
    if (failsafeCurrent != regbridgeCurrent) {
        bus_->sendRegbridgeCurrent(failsafeCurrent);
        logStandard(LOG_COLOUR_NOTICE, LOG_NOTICE, "failsafe active\n");
    }
    // A silent client still holds the one connection; a fresh start frees it.
    if (modbus_->clientConnected())
        processRunner_->run({"systemctl", "restart", "regbridge"});
}

void ChargeStation::waitCheckPeriod()
{
    std::unique_lock<std::mutex> lock(modbus_->registerLock());
    // A wake (a new timeout, a jump of the wall clock or none at all) only
    // recomputes the period: the word is judged after a full period on the
    // steady clock, so a client writing on time is never cut off.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto deadline = start + chargePoint_.failsafeCheckPeriod * watchdogSecond_;
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        modbus_->failsafeWake().wait_until(lock, deadline);
        refreshCheckPeriod();
    }
}

void ChargeStation::superviseFailsafe()
{
    modbus_->setAliveWord(1);
    for (;;) {
        checkFailsafe();
        waitCheckPeriod();
    }
}
