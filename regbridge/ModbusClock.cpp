/*
 * Two endless threads tick once a second: one copies local date and time into the input registers,
 * the other compares successive wall-clock readings and wakes the fail-safe waiters after a jump.
 * Both are detached and use this object, so it must outlive them.
 */
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ModbusController.h"
#include "logging.h"

using namespace RegisterMap;

namespace {
constexpr std::chrono::seconds CLOCK_TICK{1};
constexpr int64_t CLOCK_JUMP_MS = 2000;

int64_t wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}

void ModbusController::startClockThreads()
{
    std::thread(&ModbusController::updateDateTime, this).detach();
    std::thread(&ModbusController::watchClockJumps, this).detach();
}

void ModbusController::writeDateTime(std::time_t now)
{
    // One lock spans both values, so a reader holding it never sees the old date with the new time
    // at midnight.
    std::lock_guard<std::mutex> lock(registerMutex_);
    writeInput32(localDate(now), LOCAL_DATE);
    writeInput32(localTimeOfDay(now), LOCAL_TIME);
}

void ModbusController::updateDateTime()
{
    for (;;) {
        writeDateTime(std::time(nullptr));
        std::this_thread::sleep_for(CLOCK_TICK);
    }
}

// A normal tick moves the clock by about 1000 ms; a step of 3500 ms either way is a jump, exactly
// 2000 ms is not. The initial -1 makes the first reading a mere baseline.
bool ModbusController::checkClockJump(int64_t wallClockMs)
{
    int64_t previous = lastWallClockMs_;
    lastWallClockMs_ = wallClockMs;
    if (previous < 0 || std::llabs(wallClockMs - previous) <= CLOCK_JUMP_MS)
        return false;
    logStandard(LOG_COLOUR_WARNING, LOG_WARNING, "system clock change\n");
    failsafeWake_.notify_all();
    return true;
}

void ModbusController::watchClockJumps()
{
    checkClockJump(wallClockMs());
    for (;;) {
        std::this_thread::sleep_for(CLOCK_TICK);
        checkClockJump(wallClockMs());
    }
}
