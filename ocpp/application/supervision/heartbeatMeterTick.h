// The one-second tick that raises the Heartbeat and MeterValues due marks;
// the supervisor sends the messages and clears the marks.
#pragma once

// Thread body; never returns.
[[noreturn]] void heartbeatMeterTick();
void startHeartbeatMeterTickThread();

// One second of the tick.
void heartbeatMeterStep();

// A due mark every HeartbeatInterval seconds.
void markHeartbeatDue();

// While charging, a due mark every MeterValueSampleInterval seconds, held
// back while stored frames are replayed.
void markMeterValuesDue();
