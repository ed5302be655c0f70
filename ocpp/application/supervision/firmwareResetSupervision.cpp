/*
 * Asks for a soft reset from the third counted call after resetAfterFirmware is set; the timer is
 * not put back here, so later calls ask again.
 */
#include "supervision/supervisor.h"

#include <mutex>

#include "bus/busOutbound.h"
#include "records/records.h"

namespace {
enum { SOFT_RESET_FROM_STEP = 3, AGENT_SOFT_RESET = 0 };
}  // namespace

void superviseResetAfterFirmware()
{
    {
        std::lock_guard<std::mutex> hold(stateLock);
        PendingCommandState &p = pendingCommandState;
        if (!p.resetAfterFirmware || ++p.resetAfterFirmwareTimer < SOFT_RESET_FROM_STEP)
            return;
    }
    // Asked every second until the station restarts.
    uart_message(BUS_AGENT_COMMAND, AGENT_SOFT_RESET);
}
