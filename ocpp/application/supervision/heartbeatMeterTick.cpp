/*
 * Counts seconds on a detached thread and raises the marks for heartbeats and meter values. A step
 * reads the interval first, then updates its counter in bootHeartbeatState under stateLock. No
 * message is sent from here, so a slow link does not hold up the count.
 */
#include "supervision/heartbeatMeterTick.h"

#include "config/configStore.h"
#include "logging.h"
#include "stores/offlineQueueState.h"
#include "records/records.h"
#include "station/seams.h"
#include "supervision/supervisor.h"

#include <mutex>
#include <thread>

void markHeartbeatDue()
{
    int interval = configWorkingCopy(ConfigKey::HeartbeatInterval);
    long counted;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        counted = b.heartbeatTimer++;
        // counted is the value before this step: with an interval of 10, the tenth step sees 9 and
        // raises the mark.
        if (counted < interval - 1)
            return;
        b.heartbeatDue = 1;
        b.heartbeatTimer = 0;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "heartbeat time : %ld\n", counted + 1);
}

void markMeterValuesDue()
{
    int interval = configWorkingCopy(ConfigKey::MeterValueSampleInterval);
    int counted;
    {
        std::lock_guard<std::mutex> hold(stateLock);
        BootHeartbeatState &b = bootHeartbeatState;
        if (!chargingUnderWay(false))
            return;
        counted = b.meterTimer++;
        // The counter has already moved on, so after a replay an overdue mark is raised on the
        // first charging step that finds it idle. An interval of 0 raises none.
        if (counted < interval - 1 || interval == 0 || offlineQueueState.replayedStartAwaitingAnswer ||
            !offlineQueueState.replayIdle)
            return;
        b.meterTimer = 0;
        b.meterValuesDue = 1;
    }
    logStandard(LOG_COLOUR_INFO, LOG_INFO, "metervalue time : %d\n", counted + 1);
}

void heartbeatMeterStep()
{
    markHeartbeatDue();
    markMeterValuesDue();
}

void heartbeatMeterTick()
{
    for (;;) {
        heartbeatMeterStep();
        sleepSeconds(1);
    }
}

void startHeartbeatMeterTickThread()
{
    std::thread(heartbeatMeterTick).detach();
}
