// The sender thread: takes one frame from the outgoing ring every 100 ms and
// hands it to the WebSocket link.
#pragma once

// Thread body; never returns.
[[noreturn]] void messageSender();

// One pass: 1 when a frame was taken, 0 when none could be.
int messageSenderPass();

// Starts the detached sender thread.
void startMessageSenderThread();
