// The sender thread: wakes when a frame is queued and hands it to the
// WebSocket link, at most one frame every 100 ms.
#pragma once

// Thread body; never returns.
[[noreturn]] void messageSender();

// One pass: 1 when a frame was taken, 0 when none could be.
int messageSenderPass();

// Starts the detached sender thread.
void startMessageSenderThread();
