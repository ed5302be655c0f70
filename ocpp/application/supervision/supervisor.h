// The one-second supervisor: completes or times out what other parts began.
#pragma once

// Thread body; never returns.
[[noreturn]] void supervisorTimer();
void startSupervisorThread();

// One pass of the supervisor's steps.
void supervisorStep();

// A BootNotification without answer is sent again every 31 s, five times;
// the next expiry closes the session.
void superviseBootResend();

// After a Pending or Rejected boot, BootNotification is sent again once
// HeartbeatInterval has passed.
void superviseBootRetry();

// A ping after WebSocketPingInterval idle seconds; two pings without a pong
// close the session.
void superviseWebSocketPing();

// An Authorize without answer is queued again every 16 s; with the second
// resend the session is closed so that it is opened again.
void superviseAuthorizeResend();

// Sends the Heartbeat due and resends an unanswered one every 31 s; the
// third send without answer closes the session.
void superviseHeartbeat();

// While disconnected no Heartbeat comes due.
void clearHeartbeatTimer();

// While the link is down the agent hears "ocppDisconnected" after 305 s,
// then at longer stages as the count of notices grows.
void superviseDisconnection();

// Every 2 s while stored frames remain, one of them is replayed; a refused
// replayed start stops charging once the replay is idle.
void superviseOfflineReplay();

// Ends the session: main opens a new one within 35 s.
void closeSupervisedSession();
