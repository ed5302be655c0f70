// How start-up opens the link: the first session on its own thread, later
// sessions from the connection watch on the main thread.
#pragma once

// Starts a detached thread that runs one WebSocket session and ends.
void startWebSocketSessionThread();

// The watch found the link down with OCPP enabled: runs one session (it
// returns when the session ends). An override URL that failed three
// sessions is dropped for the address of the settings.
void reopenWebSocketSession();
